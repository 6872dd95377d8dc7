/*
 * Checks what a signal does to a running copy: the half-written target is removed, the abort
 * message is printed and the process ends with a status of its own. The handlers end the process,
 * so each case runs in a forked child, while the parent reads the exit status, the directory and
 * the captured output. A signal ignored beforehand must have no effect.
 */
#include "dos/interruption.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "dos/screen/console_output.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

struct InterruptCase {
  const char* name;
  int signal_number;
  bool copy_in_progress;  ///< false: the copy had finished and was released
};

class InterruptionTest : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(InterruptionTest, UndoesTheCopyAndEndsWithTheAbortMessage) {
  const InterruptCase& c = GetParam();
  pty::TempDir dir;
  const std::string target = dir / "TARGET.TXT";
  pty::write_file(target, "half");
  // Set up before the fork so that the child inherits the redirected standard output.
  test_support::CapturedFd out(STDOUT_FILENO);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dos::install_interruption_handlers(20);
    dos::note_target_being_written(target);
    dos::console_write("Copying SOURCE.TXT");
    if (!c.copy_in_progress) {
      // An empty name releases the target, so the handler must not delete it. The newline closes
      // the line, so no extra line end comes before the message.
      dos::note_target_being_written("");
      dos::console_write("\n");
    }
    raise(c.signal_number);
    // Reached only if the signal did not end the child; no case expects status 1.
    _exit(1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of ending";
  // The shell's convention for a signal: SIGINT is 2, which gives 130.
  EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal_number);
  if (c.copy_in_progress) {
    EXPECT_FALSE(pty::file_exists(target));
    EXPECT_EQ(out.text(), "Copying SOURCE.TXT\r\n/DSPAN: User invoked abort\r\n");
  } else {
    EXPECT_TRUE(pty::file_exists(target));
    EXPECT_EQ(out.text(), "Copying SOURCE.TXT\n/DSPAN: User invoked abort\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptionTest,
                         ::testing::Values(InterruptCase{"sigint_during_copy", SIGINT, true},
                                           InterruptCase{"sigterm_during_copy", SIGTERM, true},
                                           InterruptCase{"sighup_during_copy", SIGHUP, true},
                                           InterruptCase{"sigint_after_copy", SIGINT, false}),
                         [](const ::testing::TestParamInfo<InterruptCase>& row) {
                           return std::string(row.param.name);
                         });

TEST(Interruption, AnIgnoredSignalStaysIgnored) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Must come before the handlers are installed, since the installation has to find the signal
    // ignored and leave it so.
    signal(SIGHUP, SIG_IGN);
    dos::install_interruption_handlers(20);
    raise(SIGHUP);
    // Status 7 shows that raise() returned; a handler that ran would have ended the child with
    // 129.
    _exit(7);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

}  // namespace
