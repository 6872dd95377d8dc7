/*
 * Checks how a run ends: an ending function throws a ProgramEnd with a kind, a text and a status,
 * and finish_program() prints what belongs to it and returns the status. Closing messages go to
 * standard output, error reports to standard error, and a plain exit prints nothing. The console's
 * open line and the user abort message are state of the whole process, so the tests bring both to
 * a known value.
 */
#include "dos/program_end.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>

#include "dos/screen/console_output.h"
#include "pty/test_support.h"

namespace {

using Kind = dos::ProgramEnd::Kind;

struct EndCase {
  const char* name;
  std::function<void()> end_the_run;
  Kind kind;
  std::string_view text;
  int status;
  std::string_view open_line;  ///< written before the end, left open
  std::string_view out;        ///< after the open line
  std::string_view err;
};

class ProgramEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProgramEndTest, ThrowsTheEndAndFinishesWithItsMessageAndStatus) {
  const EndCase& c = GetParam();
  // Status -1 occurs in no case, so a value left from here cannot pass for a caught end.
  dos::ProgramEnd caught{Kind::plain_exit, "", -1};
  try {
    c.end_the_run();
    // FAIL() returns from the test, so the checks below run only on an end that was really thrown.
    FAIL() << "the run did not end";
  } catch (const dos::ProgramEnd& end) {
    caught = end;
  }
  EXPECT_EQ(caught.kind, c.kind);
  EXPECT_EQ(caught.text, c.text);
  EXPECT_EQ(caught.status, c.status);

  // Capturing starts after the throw, so the text compared is what finishing prints, not what
  // ending the run might print.
  test_support::CapturedFd out(STDOUT_FILENO);
  test_support::CapturedFd err(STDERR_FILENO);
  // Closes a line that earlier output may have left open; otherwise a closing message would begin
  // with an extra line end.
  dos::console_write("\n");
  dos::console_write(c.open_line);
  EXPECT_EQ(dos::finish_program(caught), c.status);
  // With "Checking" left open, the output is a newline, Checking, \r\n, then the message and its
  // own \r\n.
  EXPECT_EQ(out.text(), "\n" + std::string(c.open_line) + std::string(c.out));
  EXPECT_EQ(err.text(), c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramEndTest,
    ::testing::Values(
        EndCase{"closing_message", [] { dos::end_with_closing_message("/DSPAN: $End"); },
                Kind::closing_message, "/DSPAN: $End", 0, "", "/DSPAN: $End\r\n", ""},
        EndCase{"closing_message_after_an_open_line",
                [] { dos::end_with_closing_message("/DSPAN: User invoked abort"); },
                Kind::closing_message, "/DSPAN: User invoked abort", 0, "Checking",
                "\r\n/DSPAN: User invoked abort\r\n", ""},
        EndCase{"error_report", [] { dos::end_with_error_report("DSPAN: cannot read index"); },
                Kind::error_report, "DSPAN: cannot read index", 1, "", "",
                "DSPAN: cannot read index\n"},
        EndCase{"plain_exit", [] { dos::exit_program(99); }, Kind::plain_exit, "", 99, "", "", ""}),
    [](const ::testing::TestParamInfo<EndCase>& row) { return std::string(row.param.name); });

}  // namespace

// The default has to be checked before set_user_abort() replaces it. The line from
// user_abort_line() carries its line end, while the text in the ProgramEnd does not.
TEST(UserAbortTest, EndsAsDspanDoesUntilAProgramSetsItsOwn) {
  const dos::ProgramEnd dspan = test_support::end_of([] { dos::end_by_user(); });
  test_support::expect_closing_message(dspan, "/DSPAN: User invoked abort");
  EXPECT_EQ(dos::user_abort_line(), "/DSPAN: User invoked abort\r\n");

  dos::set_user_abort("/DSPAN-VERIFY: User invoked abort", 2);
  const dos::ProgramEnd verify = test_support::end_of([] { dos::end_by_user(); });
  EXPECT_EQ(verify.kind, Kind::closing_message);
  EXPECT_EQ(verify.text, "/DSPAN-VERIFY: User invoked abort");
  EXPECT_EQ(verify.status, 2);
  EXPECT_EQ(dos::user_abort_line(), "/DSPAN-VERIFY: User invoked abort\r\n");

  // A message longer than the line kept for an interruption is cut, its line end kept.
  dos::set_user_abort(std::string(300, 'x'), 2);
  // 126 characters and the two of the line end make 128 in all.
  EXPECT_EQ(dos::user_abort_line(), std::string(126, 'x') + "\r\n");
  // The setting outlives the test, so the default message goes back for whatever runs next in this
  // process.
  dos::set_user_abort("/DSPAN: User invoked abort", 0);
}
