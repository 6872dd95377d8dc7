/*
 * Checks the three ways of writing to the console and the state they share, which is whether a
 * line is still open. console_write() passes bytes through as they stand, console_line() first
 * ends an open line and then writes its own, and error_line() writes to standard error without
 * touching that state. A last test sends a large text through a pipe to show that no part of a
 * long write is lost.
 */
#include "dos/screen/console_output.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "pty/test_support.h"

namespace {

/// One call: a console_write, a console_line or an error_line.
struct Output {
  enum class Kind { write, line, error } kind;
  std::string_view text;
};

struct OutputCase {
  const char* name;
  std::vector<Output> calls;
  // Leaves out the newline that the test itself writes first. A string_view lets the expected
  // bytes include a NUL.
  std::string_view out;
  std::string_view err;
};

class ConsoleOutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(ConsoleOutputTest, EndsOpenLinesBeforeALineOfItsOwn) {
  const OutputCase& c = GetParam();
  test_support::CapturedFd out(STDOUT_FILENO);
  test_support::CapturedFd err(STDERR_FILENO);
  dos::console_write("\n");  // no line open before the case
  for (const Output& call : c.calls) {
    switch (call.kind) {
      case Output::Kind::write:
        dos::console_write(call.text);
        break;
      case Output::Kind::line:
        dos::console_line(call.text);
        break;
      case Output::Kind::error:
        dos::error_line(call.text);
        break;
    }
  }
  // Read while the capture is still in place; the leading newline is the one written before the
  // case.
  EXPECT_EQ(out.text(), "\n" + std::string(c.out));
  EXPECT_EQ(err.text(), c.err);
}

using K = Output::Kind;

// In the last row "partial" stays open across the error, so the next console_line() ends it first.
// Lines end in \r\n on standard output but in \n on standard error. A control byte in a line
// becomes four printable characters, ESC for one turning into \x1B. The literal is split after
// \x07 because the A of A.TXT would otherwise be read as a further hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleOutputTest,
    ::testing::Values(
        OutputCase{"lines_follow_each_other",
                   {{K::line, "/DSPAN: $End"}, {K::line, "next"}},
                   "/DSPAN: $End\r\nnext\r\n",
                   ""},
        OutputCase{"open_line_is_ended_first",
                   {{K::write, "Copying..."}, {K::line, "/DSPAN: User invoked abort"}},
                   "Copying...\r\n/DSPAN: User invoked abort\r\n",
                   ""},
        OutputCase{"closed_line_is_not_ended_again",
                   {{K::write, "usage\r\n"}, {K::line, "end"}},
                   "usage\r\nend\r\n",
                   ""},
        OutputCase{
            "empty_write_changes_nothing", {{K::write, ""}, {K::line, "end"}}, "end\r\n", ""},
        OutputCase{"empty_line", {{K::line, ""}}, "\r\n", ""},
        OutputCase{"bytes_written_as_they_stand",
                   {{K::write, std::string_view("a\0\x1b\xff", 4)}},
                   std::string_view("a\0\x1b\xff", 4),
                   ""},
        // A file name in a line cannot steer the terminal.
        OutputCase{"control_bytes_in_a_line_are_made_printable",
                   {{K::line,
                     "\x1b]0;x\x07"
                     "A.TXT FAILURE!"},
                    {K::error, "left out A\nB\x7f"}},
                   "\\x1B]0;x\\x07A.TXT FAILURE!\r\n",
                   "left out A\\x0AB\\x7F\n"},
        OutputCase{"error_line_goes_to_standard_error_and_leaves_the_line_open",
                   {{K::write, "partial"}, {K::error, "DSPAN: cannot read"}, {K::line, "end"}},
                   "partial\r\nend\r\n",
                   "DSPAN: cannot read\n"}),
    [](const ::testing::TestParamInfo<OutputCase>& row) { return std::string(row.param.name); });

TEST(ConsoleWrite, WritesEverythingThroughAPipe) {
  // Far more than a pipe holds, so the writer has to wait for the reader.
  const std::string big(300000, 'x');
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The reader needs a process of its own: with nobody reading, the write would block once the
  // pipe is full.
  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    // While the child holds a write end itself, its read() would never report the end of the data.
    close(fds[1]);
    char buffer[4096];
    std::size_t total = 0;
    bool only_x = true;
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
      total += static_cast<std::size_t>(got);
      only_x = only_x && std::string_view(buffer, got).find_first_not_of('x') == std::string::npos;
    }
    // _exit() keeps the child from running the rest of the test program.
    _exit(total == big.size() && only_x ? 0 : 1);
  }
  // Without this copy, a reader that dies leaves the pipe with no read end, so the write fails
  // instead of blocking.
  close(fds[0]);
  {
    test_support::RedirectedFd out(STDOUT_FILENO, fds[1]);
    // Standard output is now the only write end. Leaving the scope closes it, which must happen
    // before waitpid(), or both processes would wait for each other.
    close(fds[1]);
    dos::console_write(big);
  }
  int status = -1;
  ASSERT_EQ(waitpid(reader, &status, 0), reader);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader got other bytes";
}

}  // namespace
