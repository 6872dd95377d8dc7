// Every way out of a run gives the terminal back as it was: its modes, the cursor shown, and
// the closing line in the terminal's own colours below the window.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "harness/fault_fixture.h"
#include "harness/set_run.h"
#include "pty/temp_tree.h"

namespace {

using set_run::SetRun;

/// One way out: how the run is led there and the line it ends with.
struct WayOut {
  std::string_view name;
  std::vector<std::string> args;
  set_run::Environment environment;
  bool escape_at_first_prompt;
  int status;
  std::string_view closing;
};

class TerminalRestoreTest : public set_run::SetTest {};

TEST_F(TerminalRestoreTest, EveryWayOutGivesTheTerminalBack) {
  add("A.DAT", 12 * 1024);
  std::filesystem::create_directories(disks_.disk(1) + "/SUB");
  const WayOut ways[] = {
      {"normal end", {"N", "A:", "C:\\*.*"}, {}, false, 0, "/DSPAN: $End"},
      {"Escape at a disk prompt",
       {"N", "A:", "C:\\*.*"},
       {},
       true,
       0,
       "/DSPAN: User invoked abort"},
      {"no file gathered", {"N", "A:", "C:\\*.XYZ"}, {}, false, 1, "dspan: "},
      {"copy that fails its check",
       {"N", "A:\\SUB", "C:\\*.*"},
       {{"DSPAN_DRIVE_B", disks_.drive_root() + "/SUB"}, {"DSPAN_DRIVE_B_SIZE", "8K"}},
       false,
       0,
       "/DSPAN: Aborted!"},
  };
  const termios fresh = fault::fresh_terminal_settings();
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.name);
    for (const std::string& name : pty::list_dir(disks_.disk(1) + "/SUB"))
      std::filesystem::remove(disks_.disk(1) + "/SUB/" + name);
    SetRun run(disks_, sources_.path(), way.args, "16K", way.environment);
    if (way.escape_at_first_prompt) {
      ASSERT_TRUE(run.wait_for_key());
      run.press(set_run::escape);
      EXPECT_EQ(run.session().wait_exit(), way.status);
    } else {
      EXPECT_EQ(run.run_to_end(), way.status);
    }
    fault::expect_terminal_given_back(run.session(), fresh, way.closing);
  }
}

}  // namespace
