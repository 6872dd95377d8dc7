// One run at a time per drive: a second run on a drive in use stops at its start, naming the
// drive, with every disk as it was; runs on other drives, and later runs, go on.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "driver/set_run.h"
#include "pty/temp_tree.h"

namespace {

using set_run::Environment;
using set_run::SetRun;
using Names = std::vector<std::string>;

class DriveLockTest : public set_run::SetTest {
 protected:
  /// A second run on the disk set, with no terminal and every key Enter.
  pty::PlainRun second_run(std::string_view mode, std::string_view destination,
                           const Environment& more = {}) {
    return set_run::run_plain(disks_, sources_.path(),
                              {std::string(mode), std::string(destination), "C:\\*.*"}, "16K",
                              std::string(6, '\r'), more);
  }
};

/// A second run that finds the drive in use, and the drive its report names.
struct BusyCase {
  std::string_view name;
  std::string_view mode;
  std::string_view destination;
  bool named_otherwise;  ///< drive B names the same root spelt another way
  std::string_view drive;
};

TEST_F(DriveLockTest, SecondRunOnADriveInUseStopsAtItsStart) {
  add("A.DAT", 6 * 1024);
  add("B.DAT", 5 * 1024);
  run_session("N", {"C:\\*.*"});
  ASSERT_EQ(disks_with_index(1), std::vector<int>{1});
  const auto disk_before = set_run::snapshot(disks_.disk(1));
  add("NEW.DAT", 1024, {1992, 8, 27, 10, 0, 0});

  SetRun& first = start("U", {"C:\\*.*"});
  ASSERT_TRUE(first.wait_for_key());
  disks_.insert(1);
  const std::string other_spelling = disks_.disk(1) + "/.././drive/";
  const BusyCase cases[] = {
      {"an update", "U", "A:", false, "A:"},
      {"a new set", "N", "a:\\", false, "A:"},
      {"a new index", "L", "A:", false, "A:"},
      {"the same root under another letter", "U", "B:", true, "B:"},
  };
  for (const BusyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Environment more =
        c.named_otherwise ? Environment{{"DSPAN_DRIVE_B", other_spelling}} : Environment{};
    const pty::PlainRun run = second_run(c.mode, c.destination, more);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("dspan: drive " + std::string(c.drive) + " is in use"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("/DSPAN:"), std::string::npos) << run.out;
    EXPECT_EQ(set_run::snapshot(disks_.disk(1)), disk_before);
  }

  // The first run goes on as if alone, and once it has ended the drive is free again.
  first.press(set_run::enter);
  EXPECT_EQ(first.run_to_end(), 0) << first.session().screen_text();
  EXPECT_TRUE(first.wrote_line("/DSPAN: $End")) << first.session().output();
  EXPECT_NE(pty::read_file(on_disk(1, "DSPAN.$$$")).find("NEW.DAT"), std::string::npos);
  const pty::PlainRun later = second_run("L", "A:");
  EXPECT_EQ(later.status, 0) << later.err;
}

TEST_F(DriveLockTest, RunOnAnotherDriveGoesOnMeanwhile) {
  add("A.DAT", 1024);
  SetRun& first = start("N", {"C:\\*.*"});
  ASSERT_TRUE(first.wait_for_key());

  pty::DiskSet other(1);
  other.insert(1);
  const pty::PlainRun run = set_run::run_plain(other, sources_.path(), {"N", "A:", "C:\\*.*"},
                                               "16K", std::string(4, '\r'));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("/DSPAN: $End"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(pty::list_dir(other.disk(1)), (Names{"A.DAT", "DSPAN.$$$"}));
  first.press(set_run::escape);
  EXPECT_EQ(first.session().wait_exit(), 0);
}

}  // namespace
