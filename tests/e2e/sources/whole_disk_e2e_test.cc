// A file that no empty disk of the declared medium could take is left out at gathering, so that
// the set goes through instead of asking for disk after disk; the room of an empty disk minds
// the destination's own directory and whole clusters.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harness/set_run.h"
#include "pty/pty_session.h"
#include "pty/temp_tree.h"

namespace {

using Names = std::vector<std::string>;

struct WholeDiskCase {
  std::string what;
  std::string medium;
  std::string destination;
  std::size_t big;   ///< the size of C:\BIG.DAT, beside C:\SMALL.TXT of 1000 bytes
  std::size_t room;  ///< what an empty disk offers the file; 0 when BIG.DAT has a disk
  int disks;         ///< disks the set takes
};

const std::vector<WholeDiskCase> cases = {
    {"a 1.44 MB floppy by one byte", "fd1440", "A:", 1457665, 1457664, 1},
    {"the strace of the first real job", "fd1440", "A:", 2034104, 1457664, 1},
    {"a 720K floppy with the destination's directory", "fd720", "A:\\SAVE", 729089, 729088, 1},
    {"the same file on the root of a 720K floppy", "fd720", "A:", 729089, 0, 2},
    {"a medium of a size, in whole clusters", "20000", "A:", 19969, 19968, 1},
};

class WholeDiskTest : public set_run::SetTest {};

TEST_F(WholeDiskTest, AFileNoEmptyDiskTakesIsLeftOutAndTheSetGoesThrough) {
  for (const WholeDiskCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(sources_.path());
    for (int disk = 1; disk <= 3; ++disk)
      std::filesystem::remove_all(disks_.disk(disk));
    add("BIG.DAT", c.big);
    add("SMALL.TXT", 1000);
    disks_.insert(1);
    const pty::PlainRun run = pty::run_without_terminal_key_by_key(
        set_run::set_options(disks_, sources_.path(), {"N", c.destination, "C:\\*.*"}, c.medium,
                             {}),
        [this](int typed) -> std::optional<std::string> {
          if (typed > 3)
            return std::nullopt;
          disks_.insert(typed + 1);
          return std::string("\r");
        });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "/DSPAN: $End\r\n") << run.err;
    const std::string folder = c.destination == "A:" ? "" : "/SAVE";
    const std::string index = disks_.disk(c.disks) + folder + "/DSPAN.$$$";
    ASSERT_TRUE(pty::file_exists(index)) << run.err;
    const Names lines = set_run::index_lines(index);
    if (c.room != 0) {
      EXPECT_EQ(run.err, "dspan: left out C:\\BIG.DAT: larger than a whole disk of this medium: " +
                             std::to_string(c.room) +
                             " bytes\n"
                             "dspan: 1 file left out\n");
      EXPECT_EQ(lines, Names{"    SMALL.TXT  8-27-1992  9: 5     1000   1"});
    } else {
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(lines.size(), 2u);
    }
  }
}

TEST_F(WholeDiskTest, TheWindowNamesTheFileLeftOut) {
  add("BIG.DAT", 1457665);
  add("SMALL.TXT", 1000);
  set_run::SetRun& run = run_session("N", {"C:\\*.*"}, "", "fd1440");
  std::string shown;
  for (const std::string& line : run.shown)
    shown += line;
  EXPECT_NE(shown.find("Left out, larger than a whole disk of"), std::string::npos) << shown;
  EXPECT_NE(shown.find("C:\\BIG.DAT"), std::string::npos) << shown;
  EXPECT_EQ(run.asked, std::vector<int>{1});
}

}  // namespace
