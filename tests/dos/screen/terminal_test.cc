/*
 * Exercises terminal start-up and drawing against pseudo-terminals, in forked children whose
 * standard output is the slave side. The mode test sends the child's mode and width back through a
 * pipe. The drawing test has the parent collect the bytes arriving on the master side until the
 * child's exit closes the last slave descriptor, and then splits them at the second full clear.
 */
#include "dos/screen/terminal.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "dos/screen/text_screen.h"

namespace {

// One terminal set-up and the mode expected from it. A 60-column terminal gives mode 1 at its own
// width, while 80 and 132 columns both give mode 3 at 80. A non-empty NO_COLOR gives mode 7 with
// the same cap on width, and an empty one counts as unset.
struct ModeCase {
  const char* name;
  int terminal_columns;
  const char* no_color;  ///< nullptr: unset
  int mode;
  int columns;
};

class TerminalModeTest : public ::testing::TestWithParam<ModeCase> {};

// The terminal is process-wide state, so each case starts it in a child of its own.
TEST_P(TerminalModeTest, FollowsTheTerminalWidthAndNoColor) {
  const ModeCase& c = GetParam();
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = static_cast<unsigned short>(c.terminal_columns);
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(slave, STDOUT_FILENO);
    // Set before terminal_start, and in the child alone, so the test runner's environment stays as
    // it was.
    if (c.no_color)
      setenv("NO_COLOR", c.no_color, 1);
    else
      unsetenv("NO_COLOR");
    dos::terminal_start();
    const dos::ScreenMode shown = dos::screen_mode();
    const std::string line = std::to_string(shown.mode) + ' ' + std::to_string(shown.columns);
    write(report[1], line.data(), line.size());
    // Leaves without running the exit handlers or flushing the stdio buffers inherited from the
    // test runner.
    _exit(0);
  }
  // With the parent's copy of the write end closed, a child that dies silently makes the read
  // return 0 instead of blocking forever.
  close(report[1]);
  char buffer[64] = {};
  const ssize_t got = read(report[0], buffer, sizeof buffer - 1);
  close(report[0]);
  int status = -1;
  waitpid(child, &status, 0);
  close(slave);
  close(master);
  // Checked only after the child is reaped and the descriptors are closed, so a failure here
  // leaves nothing behind.
  ASSERT_GT(got, 0);
  EXPECT_EQ(std::string(buffer), std::to_string(c.mode) + ' ' + std::to_string(c.columns));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalModeTest,
    ::testing::Values(ModeCase{"eighty", 80, nullptr, 3, 80}, ModeCase{"wide", 132, nullptr, 3, 80},
                      ModeCase{"narrow", 60, nullptr, 1, 60}, ModeCase{"no_color", 100, "1", 7, 80},
                      ModeCase{"no_color_narrow", 60, "yes", 7, 60},
                      ModeCase{"empty_no_color_is_colour", 80, "", 3, 80}),
    [](const ::testing::TestParamInfo<ModeCase>& row) { return std::string(row.param.name); });

/// Everything the other end of the pseudo-terminal writes until it is closed.
std::string read_until_closed(int master) {
  std::string all;
  char buffer[4096];
  // On Linux, reading the master fails once the last slave descriptor is closed, so an error ends
  // the loop just as a zero does.
  for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;)
    all.append(buffer, static_cast<std::size_t>(got));
  return all;
}

TEST(TerminalShow, DrawsChangesOnlyAndEverythingAfterAResize) {
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(master);
    dup2(slave, STDOUT_FILENO);
    dos::terminal_start();
    dos::screen_clear(0x07);
    dos::screen_show();
    dos::screen_show();  // nothing changed
    dos::screen_put_text(2, 5, 0x1E, "disk");
    dos::screen_show();
    winsize narrower{};
    narrower.ws_row = 25;
    narrower.ws_col = 40;
    ioctl(slave, TIOCSWINSZ, &narrower);
    // The pseudo-terminal is not the child's controlling terminal, so changing its size does not
    // signal the child by itself.
    raise(SIGWINCH);
    dos::screen_show();
    _exit(0);
  }
  // An open slave in the parent would keep the read below from ever ending.
  close(slave);
  // Reading comes before waitpid, since a child blocked on a full terminal buffer would never
  // exit.
  const std::string out = read_until_closed(master);
  close(master);
  int status = -1;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const std::string clear = "\x1b[H\x1b[2J";
  ASSERT_TRUE(out.starts_with(clear));
  const std::size_t second_draw = out.find(clear, clear.size());
  ASSERT_NE(second_draw, std::string::npos) << "no full draw after the resize";
  const std::string before_resize = out.substr(0, second_draw);
  // The first move ends the full draw, the second is the entire output of the unchanged show, and
  // the rest draws the text. Four letters from column 5 leave the cursor on column 8.
  EXPECT_TRUE(before_resize.ends_with("\x1b[1;1H\x1b[1;1H\x1b[2;5H\x1b[0;93;44mdisk\x1b[2;8H"));
  const std::string after_resize = out.substr(second_draw);
  // Row 3 was never written to, so it must be exactly 40 blanks between its own move and that of
  // row 4.
  EXPECT_NE(after_resize.find("\x1b[3;1H" + std::string(40, ' ') + "\x1b[4;1H"), std::string::npos);
  EXPECT_EQ(after_resize.find(std::string(41, ' ')), std::string::npos) << "drawn past 40 columns";
}

}  // namespace
