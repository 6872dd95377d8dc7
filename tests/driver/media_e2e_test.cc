// Simulated media as a user sets them up: sizes and floppy formats of the disk in the drive.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/set_run.h"
#include "pty/temp_tree.h"

namespace {

using set_run::Environment;

class MediaTest : public set_run::SetTest {};

TEST_F(MediaTest, AMalformedSizeStopsTheRunBeforeAnythingChanges) {
  struct Case {
    const char* variable;
    const char* value;
  };
  const Case cases[] = {
      {"DSPAN_DRIVE_A_SIZE", "720KB"},
      {"DSPAN_DRIVE_A_SIZE", "-1"},
      {"DSPAN_DRIVE_A_SIZE", " 720K"},
      {"DSPAN_DRIVE_A_SIZE", "0x400"},
      {"DSPAN_DRIVE_A_SIZE", "99999999999999999999"},
      {"DSPAN_DRIVE_A_SIZE", "17179869184G"},
      // A drive the run does not write to is checked too: the user meant it for something.
      {"DSPAN_DRIVE_B_SIZE", "1.44M"},
  };
  add("A.DAT", 3000);
  pty::write_file(on_disk(1, "OLD.TXT"), "kept");
  disks_.insert(1);
  const auto disk_before = set_run::disk_tree(disks_.disk(1));
  const auto sources_before = set_run::disk_tree(sources_.path());
  for (const Case& c : cases) {
    const std::string size = std::string(c.variable) == "DSPAN_DRIVE_A_SIZE" ? c.value : "16K";
    const Environment more = {{"DSPAN_DRIVE_B", disks_.disk(2)}, {"DSPAN_DRIVE_B_SIZE", "16K"}};
    Environment env = more;
    if (std::string(c.variable) == "DSPAN_DRIVE_B_SIZE")
      env[1].second = c.value;
    for (const char* mode : {"N", "U", "L"}) {
      const pty::PlainRun run =
          set_run::run_plain(disks_, sources_.path(), {mode, "A:", "C:\\*.*"}, size, "\n\n\n", env);
      EXPECT_EQ(run.status, 1) << c.value << " " << mode << "\n" << run.out << run.err;
      EXPECT_NE(run.err.find(c.variable), std::string::npos) << c.value << ": " << run.err;
      EXPECT_EQ(run.out.find("/DSPAN:"), std::string::npos) << c.value << ": " << run.out;
      EXPECT_EQ(set_run::disk_tree(disks_.disk(1)), disk_before) << c.value << " " << mode;
      EXPECT_EQ(set_run::disk_tree(sources_.path()), sources_before) << c.value << " " << mode;
    }
  }
}

TEST_F(MediaTest, AnEmptySizeIsNoSize) {
  // Two files that a 16K medium could not hold together go on one disk of the host's space.
  add("A.DAT", 12 * 1024);
  add("B.DAT", 12 * 1024);
  set_run::SetRun& run = run_session("N", {"C:\\*.*"}, "", "");
  EXPECT_EQ(run.asked, std::vector<int>{1});
  EXPECT_EQ(index_on(1).size(), 2u);
  EXPECT_TRUE(pty::file_exists(on_disk(1, "A.DAT")));
  EXPECT_TRUE(pty::file_exists(on_disk(1, "B.DAT")));
}

}  // namespace
