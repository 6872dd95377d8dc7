// A drive whose root is a mount point: taking the medium out at a prompt leaves the bare folder
// under it, which is not a disk. The drive is not ready until a medium is mounted there again.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harness/fault_fixture.h"
#include "harness/set_run.h"
#include "pty/temp_tree.h"

namespace {

using set_run::SetRun;
using Names = std::vector<std::string>;

class UnmountedMediumTest : public set_run::SetTest {
 protected:
  pty::TempDir media_;
};

TEST_F(UnmountedMediumTest, BareMountPointIsNotReadyUntilAMediumIsMountedAgain) {
  const std::string root = media_ / "floppy";
  std::filesystem::create_directories(root);
  std::optional<fault::TmpfsMount> first(std::in_place, root, "size=64k");
  if (!first->mounted())
    GTEST_SKIP() << first->why();
  add("A.DAT", 10 * 1024);
  add("B.DAT", 9 * 1024);
  SetRun run(disks_, sources_.path(), {"N", "A:", "C:\\*.*"}, "16K", {{"DSPAN_DRIVE_A", root}});

  ASSERT_TRUE(run.wait_for_key());
  ASSERT_EQ(run.disk_asked(), 1);
  run.press(set_run::enter);
  ASSERT_TRUE(run.wait_for_key());
  ASSERT_EQ(run.disk_asked(), 2) << run.session().screen_text();
  ASSERT_TRUE(first->unmount()) << "the run held the medium open at the prompt";
  for (int attempt = 0; attempt < 2; ++attempt) {
    run.press(set_run::enter);
    ASSERT_TRUE(run.wait_for_key());
    EXPECT_TRUE(run.prompts("Drive A: is not ready")) << run.session().screen_text();
    EXPECT_EQ(pty::list_dir(root), Names{}) << "written into the bare mount point";
  }

  fault::TmpfsMount second(root, "size=64k");
  ASSERT_TRUE(second.mounted()) << second.why();
  run.press(set_run::enter);
  EXPECT_EQ(run.run_to_end(), 0) << run.session().screen_text();
  EXPECT_TRUE(run.wrote_line("/DSPAN: $End")) << run.session().output();
  EXPECT_EQ(pty::list_dir(root), (Names{"B.DAT", "DSPAN.$$$"}));
  EXPECT_EQ(set_run::index_lines(root + "/DSPAN.$$$").size(), 2u);
}

}  // namespace
