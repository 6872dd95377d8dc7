/*
 * Checks the upper limit of disk numbers: 999 is asked for and takes the key, while 1000 ends the
 * run with an error naming 999 and leaves the key unread.
 */
#include "disks/disk_prompts.h"

#include <gtest/gtest.h>

#include <string>

#include "console/window.h"
#include "pty/test_support.h"

namespace {

TEST(DiskPrompts, NoDiskPast999IsAskedFor) {
  Window window;
  window_open(window, "T");
  {
    test_support::TypedKeys keys("\r");
    ask_for_set_disk(window, 'A', 999);
    EXPECT_EQ(keys.left(), "");
  }
  test_support::TypedKeys keys("\r");
  const dos::ProgramEnd end = test_support::end_of([&] { ask_for_set_disk(window, 'A', 1000); });
  test_support::expect_error_report(end);
  EXPECT_NE(end.text.find("999"), std::string::npos) << end.text;
  EXPECT_EQ(keys.left(), "\r");
}

}  // namespace
