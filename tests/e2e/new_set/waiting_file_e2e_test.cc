// A disk that takes no file at all is followed by a word on the file that waits, so that the user
// asked for disk after disk knows why and can stop or insert a larger medium.

#include <sys/mount.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "harness/set_run.h"
#include "pty/temp_tree.h"

namespace {

using Names = std::vector<std::string>;

std::string line38(const std::string& text) {
  std::string line = text;
  line.resize(38, ' ');
  return line;
}

struct WaitingCase {
  std::string what;
  std::vector<std::pair<std::string, std::size_t>> files;  ///< on drive C
  std::map<int, std::size_t> filled;  ///< bytes already on a disk before the run
  int last_disk;                      ///< Escape at the request for the disk after it
  std::vector<int> asked;
  std::map<int, Names> waiting;  ///< at the request for a disk: the lines naming the waiting file
};

const std::vector<WaitingCase> cases = {
    // Left out at gathering: the medium's size is known.
    {"a file larger than an empty disk",
     {{"BIG.DAT", 20 * 1024}, {"SMALL.TXT", 1024}},
     {},
     2,
     {1},
     {}},
    {"a disk inserted full",
     {{"ONE.DAT", 10 * 1024}, {"TWO.DAT", 10 * 1024}},
     {{2, 15 * 1024}},
     3,
     {1, 2, 3},
     {{3,
       {line38("Disk 2 took no file. Still waiting:"), line38("C:\\TWO.DAT"), line38("10240 bytes"),
        line38("Insert a larger medium, or press"),
        line38("<ESCAPE>: the set is then left without"),
        line38("an index, to be rebuilt with mode L.")}}}},
    {"every disk takes a file",
     {{"ONE.DAT", 10 * 1024}, {"TWO.DAT", 10 * 1024}},
     {},
     2,
     {1, 2},
     {}},
};

class WaitingFileTest : public set_run::SetTest {};

TEST_F(WaitingFileTest, ADiskThatTakesNothingNamesTheFileThatWaits) {
  for (const WaitingCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(sources_.path());
    for (int disk = 1; disk <= 3; ++disk)
      std::filesystem::remove_all(disks_.disk(disk));
    for (const auto& [name, size] : c.files)
      add(name, size);
    for (const auto& [disk, size] : c.filled)
      pty::write_sized_file(on_disk(disk, "FULL.BIN"), size);

    set_run::SetRun& run = start("N", {"C:\\*.*"});
    std::vector<int> asked;
    while (run.wait_for_key()) {
      const int disk = run.disk_asked();
      ASSERT_NE(disk, 0) << run.session().screen_text();
      asked.push_back(disk);
      const Names shown = run.message_lines();
      const auto expected = c.waiting.find(disk);
      const bool names_a_file = std::any_of(shown.begin(), shown.end(), [](const std::string& l) {
        return l.find("took no file") != std::string::npos;
      });
      if (expected == c.waiting.end()) {
        EXPECT_FALSE(names_a_file) << "at disk " << disk << ":\n" << run.session().screen_text();
      } else {
        // The lines stand last in the window, right before the request.
        std::string lines;
        for (const std::string& line : expected->second)
          lines += line;
        EXPECT_EQ(run.last_message_lines(expected->second.size()), lines)
            << "at disk " << disk << ":\n"
            << run.session().screen_text();
      }
      if (disk > c.last_disk) {
        run.press(set_run::escape);
      } else {
        run.insert_and_press(disk);
      }
    }
    EXPECT_EQ(run.session().wait_exit(), 0);
    EXPECT_EQ(asked, c.asked);
    const bool ended_by_user = c.asked.back() > c.last_disk;
    EXPECT_TRUE(run.wrote_line(ended_by_user ? "/DSPAN: User invoked abort" : "/DSPAN: $End"))
        << run.session().output();
  }
}

/// Disks of a drive with no declared size: each its own small filesystem, whose free space is
/// all the run knows of it.
class UnsizedDisksTest : public set_run::SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    for (int disk = 1; disk <= 3; ++disk) {
      if (::mount("tmpfs", disks_.disk(disk).c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
      mounted_ = disk;
    }
  }
  void TearDown() override {
    for (int disk = 1; disk <= mounted_; ++disk)
      ::umount2(disks_.disk(disk).c_str(), MNT_DETACH);
  }
  int mounted_ = 0;
};

TEST_F(UnsizedDisksTest, TheWaitingFileSaysWhatToDoAndEscapeLeavesNoIndex) {
  add("BIG.DAT", 100 * 1024);
  add("SMALL.TXT", 1024);
  set_run::SetRun& run = start("N", {"C:\\*.*"}, "");
  std::vector<int> asked;
  while (run.wait_for_key()) {
    const int disk = run.disk_asked();
    ASSERT_NE(disk, 0) << run.session().screen_text();
    asked.push_back(disk);
    if (disk < 3) {
      run.insert_and_press(disk);
      continue;
    }
    EXPECT_EQ(run.last_message_lines(6), line38("Disk 2 took no file. Still waiting:") +
                                             line38("C:\\BIG.DAT") + line38("102400 bytes") +
                                             line38("Insert a larger medium, or press") +
                                             line38("<ESCAPE>: the set is then left without") +
                                             line38("an index, to be rebuilt with mode L."))
        << run.session().screen_text();
    run.press(set_run::escape);
  }
  EXPECT_EQ(run.session().wait_exit(), 0);
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(run.wrote_line("/DSPAN: User invoked abort")) << run.session().output();
  EXPECT_EQ(disks_with_index(3), std::vector<int>{});
  EXPECT_TRUE(pty::file_exists(on_disk(1, "SMALL.TXT")));
}

}  // namespace
