// The disk in the drive is the disk the set says it is: each disk asked for is checked against
// what the run knows of the set, in every mode, with disks swapped by a re-pointed link and by
// tmpfs mounts at one path.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/disk_media.h"
#include "harness/set_run.h"
#include "pty/temp_tree.h"
#include "table/index_file.h"

namespace {

using Names = std::vector<std::string>;
using set_run::SetRun;

constexpr pty::LocalTime set_time = {1992, 8, 27, 9, 5, 0};
constexpr pty::LocalTime a_minute_later = {1992, 8, 27, 9, 6, 0};

/// What one key wait showed.
struct Wait {
  int asked = 0;          ///< the disk asked for, 0 when none
  std::string notice;     ///< the box's first row when a notice stands above the request
  bool question = false;  ///< the delete-or-rename question, which has no box
};

/// What the user does at a request: put a disk in and press Enter, leave the drive as it is
/// and press Escape (`escape`), or leave it as it is and press Enter (`same`).
struct Step {
  int asked;
  int insert;
};
constexpr int escape = -1;
constexpr int same = -2;

Wait read_wait(SetRun& run) {
  Wait wait;
  bool box = false;
  for (int row = set_run::prompt_row; row <= 25; ++row) {
    const std::string text = run.session().row_text(row);
    box = box || text.find("...Press any key to continue...") != std::string::npos;
    constexpr std::string_view request = "Please insert disk ";
    const std::size_t at = text.find(request);
    if (at != std::string::npos && wait.asked == 0) {
      wait.asked = std::stoi(text.substr(at + request.size(), 3));
      if (row > set_run::prompt_row)
        wait.notice = run.session().row_text(set_run::prompt_row);
    }
  }
  wait.question = !box;
  return wait;
}

class RightDiskTest : public set_run::SetTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    if (GetParam()) {
      auto mounted = std::make_unique<media::MountedMedia>();
      if (!mounted->usable())
        GTEST_SKIP() << mounted->why();
      media_ = std::move(mounted);
    } else {
      media_ = std::make_unique<media::LinkedMedia>();
    }
  }

  /// Starts dspan with drive A the media's drive, disk `in_drive` in it.
  SetRun& begin(std::string_view mode, int in_drive, const std::string& disk_size = "16K",
                const std::string& destination = "A:") {
    media_->insert(in_drive);
    std::vector<std::string> args = {std::string(mode), destination, "C:\\*.*"};
    run_.reset();
    run_.emplace(unused_, sources_.path(), args, disk_size,
                 set_run::Environment{{"DSPAN_DRIVE_A", media_->drive_root()}});
    return *run_;
  }

  /// Plays the run to its end: at each request the next of `steps` that is for the disk asked
  /// is done, every other request is answered with the disk asked for; the question gets the
  /// next of `answers` ('D' after them). Returns the exit status; every disk is out afterwards.
  int play(SetRun& run, std::vector<Step> steps = {}, std::string_view answers = "") {
    while (run.wait_for_key()) {
      const Wait wait = read_wait(run);
      waits_.push_back(wait);
      if (wait.question) {
        const char answer = answers.empty() ? 'D' : answers.front();
        if (!answers.empty())
          answers.remove_prefix(1);
        if (on_question_)
          std::exchange(on_question_, nullptr)();
        run.press(std::string_view(&answer, 1));
        continue;
      }
      int insert = wait.asked;
      if (!steps.empty() && steps.front().asked == wait.asked) {
        insert = steps.front().insert;
        steps.erase(steps.begin());
      }
      if (insert >= 0 && (wait.asked != 0 || insert != 0))
        media_->insert(insert);
      run.press(insert == escape ? set_run::escape : set_run::enter);
    }
    const int status = run.session().wait_exit();
    media_->insert(0);
    return status;
  }

  /// The notices shown, in order.
  Names notices() const {
    Names shown;
    for (const Wait& wait : waits_)
      if (!wait.notice.empty())
        shown.push_back(wait.notice);
    return shown;
  }
  std::vector<int> requests() const {
    std::vector<int> asked;
    for (const Wait& wait : waits_)
      if (wait.asked != 0)
        asked.push_back(wait.asked);
    return asked;
  }

  std::string disk_file(int disk, std::string_view name) {
    return media_->disk(disk) + "/" + std::string(name);
  }
  Names index_of(int disk) { return set_run::index_lines(disk_file(disk, "DSPAN.$$$")); }
  Names files_of(int disk) { return pty::list_dir(media_->disk(disk)); }

  /// Expects every line of the index on disk `disk` to be true of the disk it names.
  void expect_true_index(int disk) {
    const Names lines = index_of(disk);
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) {
      const std::optional<IndexLine> parsed = parse_index_line(line);
      ASSERT_TRUE(parsed) << line;
      const std::string path = disk_file(parsed->disk, parsed->name);
      ASSERT_TRUE(pty::file_exists(path)) << line;
      EXPECT_EQ(pty::read_file(path).size(), static_cast<std::size_t>(parsed->size)) << line;
      const pty::LocalTime when = pty::mtime(path);
      EXPECT_EQ((std::vector<int>{when.year, when.month, when.day, when.hour, when.minute}),
                (std::vector<int>{parsed->year, parsed->month, parsed->day, parsed->hour,
                                  parsed->minute}))
          << line;
    }
  }

  /// A set of three disks made by mode N: A.DAT on disk 1, B.DAT on 2, C.DAT and the index on 3.
  void make_three_disk_set() {
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT"})
      add(name, 10240, set_time, static_cast<unsigned>(name[0]));
    SetRun& run = begin("N", 0);
    ASSERT_EQ(play(run), 0);
    ASSERT_EQ(notices(), Names{});
    ASSERT_EQ(index_of(3), three_disk_index);
    waits_.clear();
  }

  const Names three_disk_index = {"        A.DAT  8-27-1992  9: 5    10240   1",
                                  "        B.DAT  8-27-1992  9: 5    10240   2",
                                  "        C.DAT  8-27-1992  9: 5    10240   3"};

  pty::DiskSet unused_{1};
  std::unique_ptr<media::DiskMedia> media_;
  std::vector<Wait> waits_;
  std::function<void()> on_question_;
};

std::string notice_of_disk(int disk) {
  return "This is disk " + std::string(disk < 10 ? "  " : " ") + std::to_string(disk) +
         " of the set";
}
std::string notice_not_disk(int disk) {
  return "This is not disk " + std::string(disk < 10 ? "  " : " ") + std::to_string(disk) +
         " of the set";
}

/// Whether `notices` are, one by one, rows holding the texts `expected`.
::testing::AssertionResult shows(const Names& notices, const Names& expected) {
  if (notices.size() != expected.size())
    return ::testing::AssertionFailure() << notices.size() << " notices";
  for (std::size_t i = 0; i < notices.size(); ++i)
    if (notices[i].find(expected[i]) == std::string::npos)
      return ::testing::AssertionFailure() << "notice " << i << ": " << notices[i];
  return ::testing::AssertionSuccess();
}

INSTANTIATE_TEST_SUITE_P(Media, RightDiskTest, ::testing::Values(false, true),
                         [](const auto& medium) { return medium.param ? "Mounted" : "Linked"; });

// Mode N: a key pressed at the request for disk 2 with disk 1 still in.
TEST_P(RightDiskTest, NewSetRefusesTheDiskJustFilledAsTheNextOne) {
  add("BIG.DAT", 10240, set_time, 1);
  add("MID.DAT", 5120, set_time, 2);
  add("SMALL.TXT", 3072, set_time, 3);
  SetRun& run = begin("N", 0);
  EXPECT_EQ(play(run, {{2, same}, {2, same}}), 0);

  EXPECT_TRUE(shows(notices(), {notice_of_disk(1), notice_of_disk(1)}));
  EXPECT_EQ(requests(), (std::vector<int>{1, 2, 2, 2}));
  EXPECT_EQ(files_of(1), (Names{"BIG.DAT", "MID.DAT"}));
  EXPECT_EQ(files_of(2), (Names{"DSPAN.$$$", "SMALL.TXT"}));
  EXPECT_EQ(index_of(2), (Names{"      BIG.DAT  8-27-1992  9: 5    10240   1",
                                "      MID.DAT  8-27-1992  9: 5     5120   1",
                                "    SMALL.TXT  8-27-1992  9: 5     3072   2"}));
  expect_true_index(2);
}

TEST_P(RightDiskTest, NoDiskAtARequestIsAskedForAgain) {
  add("BIG.DAT", 10240, set_time, 1);
  add("SMALL.TXT", 8192, set_time, 3);
  // A disk in the drive from the start: a root that was a mount point then is no disk without one.
  SetRun& run = begin("N", 1, "16K", "a:");
  EXPECT_EQ(play(run, {{2, 0}}), 0);

  EXPECT_TRUE(shows(notices(), {"Drive A: is not ready"}));
  EXPECT_EQ(files_of(1), Names{"BIG.DAT"});
  EXPECT_EQ(files_of(2), (Names{"DSPAN.$$$", "SMALL.TXT"}));
  expect_true_index(2);
}

TEST_P(RightDiskTest, EscapeAtARefusalStopsAsAtTheRequest) {
  add("BIG.DAT", 10240, set_time, 1);
  add("SMALL.TXT", 8192, set_time, 3);
  SetRun& run = begin("N", 0);
  EXPECT_EQ(play(run, {{2, same}, {2, escape}}), 0);

  EXPECT_TRUE(shows(notices(), {notice_of_disk(1)}));
  EXPECT_TRUE(run.wrote_line("/DSPAN: User invoked abort")) << run.session().output();
  EXPECT_EQ(files_of(1), Names{"BIG.DAT"});
  EXPECT_EQ(files_of(2), Names{});
}

// Another disk put in where the destination's directory could not be made is judged too.
TEST_P(RightDiskTest, DiskPutInForTheDirectoryIsJudgedAsTheDiskAskedFor) {
  if (GetParam())
    GTEST_SKIP() << "a tmpfs mounted again is a new filesystem: disk 1 cannot be put back";
  add("BIG.DAT", 10240, set_time, 1);
  add("SMALL.TXT", 8192, set_time, 3);
  pty::write_file(disk_file(2, "SUB"), "a file where the directory would go");
  SetRun& run = begin("N", 0, "16K", "A:\\SUB");
  // At the directory's prompt disk 1 goes back in; after the refusal, disk 3.
  EXPECT_EQ(play(run, {{2, 2}, {0, 1}, {2, 3}}), 0);

  EXPECT_TRUE(shows(notices(), {notice_of_disk(1)}));
  EXPECT_EQ(pty::list_dir(disk_file(1, "SUB")), Names{"BIG.DAT"});
  EXPECT_EQ(pty::list_dir(disk_file(3, "SUB")), (Names{"DSPAN.$$$", "SMALL.TXT"}));
  EXPECT_EQ(files_of(2), Names{"SUB"});
}

// A set made again over disks that hold an older set of the same files, with room to spare:
// disk 2 then holds a copy of B.DAT, as disk 1 does, and is still disk 2.
TEST_P(RightDiskTest, NewSetOverAnOlderSetOfTheSameFilesGoesThrough) {
  make_three_disk_set();
  SetRun& run = begin("N", 0, "24K");
  EXPECT_EQ(play(run), 0);

  EXPECT_EQ(notices(), Names{});
  EXPECT_EQ(requests(), (std::vector<int>{1, 2}));
  EXPECT_EQ(index_of(2), (Names{"        A.DAT  8-27-1992  9: 5    10240   1",
                                "        B.DAT  8-27-1992  9: 5    10240   1",
                                "        C.DAT  8-27-1992  9: 5    10240   2"}));
  expect_true_index(2);
}

// Mode U, filling: another disk of the set put in where the resume disk is asked for, then
// the disk just filled put in where the index's disk is asked for.
TEST_P(RightDiskTest, UpdateFillsOnlyTheDiskAskedFor) {
  make_three_disk_set();
  add("D.DAT", 4096, set_time, 4);
  SetRun& run = begin("U", 3);
  EXPECT_EQ(play(run, {{2, 1}, {3, 2}}), 0);

  EXPECT_TRUE(shows(notices(), {notice_not_disk(2), notice_of_disk(2)}));
  EXPECT_EQ(files_of(1), Names{"A.DAT"});
  EXPECT_EQ(files_of(2), (Names{"B.DAT", "D.DAT"}));
  EXPECT_EQ(index_of(3), (Names{"        A.DAT  8-27-1992  9: 5    10240   1",
                                "        B.DAT  8-27-1992  9: 5    10240   2",
                                "        D.DAT  8-27-1992  9: 5     4096   2",
                                "        C.DAT  8-27-1992  9: 5    10240   3"}));
  expect_true_index(3);
}

// The disk the old index was read from is known as the set's last disk, or as the disk after it
// when it held the index alone.
TEST_P(RightDiskTest, UpdateKnowsTheDiskItsIndexWasReadFrom) {
  make_three_disk_set();
  add("D.DAT", 4096, set_time, 4);
  SetRun& run = begin("U", 3);
  EXPECT_EQ(play(run, {{2, same}}), 0);

  EXPECT_TRUE(shows(notices(), {notice_of_disk(3)}));
  EXPECT_EQ(files_of(3), (Names{"C.DAT", "DSPAN.$$$"}));
  expect_true_index(3);
}

TEST_P(RightDiskTest, UpdateKnowsTheDiskThatHeldTheIndexAlone) {
  add("TEN.DAT", 10240, set_time, 1);
  add("SIX.DAT", 6144, set_time, 2);  // disk 1 full: the index goes alone on disk 2
  SetRun& made = begin("N", 0);
  ASSERT_EQ(play(made), 0);
  ASSERT_EQ(files_of(2), Names{"DSPAN.$$$"});
  waits_.clear();

  add("NEW.DAT", 1024, set_time, 3);
  SetRun& run = begin("U", 2);
  EXPECT_EQ(play(run, {{1, same}}), 0);

  EXPECT_TRUE(shows(notices(), {notice_of_disk(2)}));
  EXPECT_EQ(files_of(1), (Names{"SIX.DAT", "TEN.DAT"}));
  EXPECT_EQ(files_of(2), (Names{"DSPAN.$$$", "NEW.DAT"}));
  expect_true_index(2);
}

TEST_P(RightDiskTest, UpdateSwappedAsAskedIsNeverAskedTwice) {
  make_three_disk_set();
  add("B.DAT", 10240, a_minute_later, 5);
  add("D.DAT", 4096, set_time, 4);
  SetRun& run = begin("U", 3);
  EXPECT_EQ(play(run), 0);

  EXPECT_EQ(notices(), Names{});
  // The outdated copy's disk, the freed disk to fill, the index's disk.
  EXPECT_EQ(requests(), (std::vector<int>{2, 2, 3}));
  expect_true_index(3);
}

// Mode U, outdated copy: disk 1 left in where disk 2 is asked for, then a blank disk.
TEST_P(RightDiskTest, OutdatedCopyIsDeletedOnlyOnItsOwnDisk) {
  make_three_disk_set();
  add("B.DAT", 10240, a_minute_later, 5);
  SetRun& run = begin("U", 3);
  EXPECT_EQ(play(run, {{2, 1}, {2, 5}}), 0);

  EXPECT_TRUE(shows(notices(), {notice_not_disk(2), "B.DAT file not found"}));
  EXPECT_EQ(files_of(1), Names{"A.DAT"});
  EXPECT_EQ(files_of(5), Names{});
  EXPECT_EQ(pty::read_file(disk_file(2, "B.DAT")), pty::read_file(source("B.DAT")));
  EXPECT_TRUE(run.wrote_line("/DSPAN: $End")) << run.session().output();
  expect_true_index(3);
}

TEST_P(RightDiskTest, DiskSwappedWhileTheQuestionWaitsIsAskedForAgain) {
  make_three_disk_set();
  add("B.DAT", 10240, a_minute_later, 5);
  SetRun& run = begin("U", 3);
  on_question_ = [this] { media_->insert(1); };
  EXPECT_EQ(play(run), 0);

  EXPECT_TRUE(shows(notices(), {notice_not_disk(2)}));
  EXPECT_EQ(std::count_if(waits_.begin(), waits_.end(), [](const Wait& w) { return w.question; }),
            2);
  EXPECT_EQ(files_of(1), Names{"A.DAT"});
  expect_true_index(3);
}

// Mode L: a key pressed twice with disk 1 in; then a later update of the set.
TEST_P(RightDiskTest, LogModeListsADiskLeftInOnce) {
  make_three_disk_set();
  SetRun& run = begin("L", 0);
  EXPECT_EQ(play(run, {{2, same}, {4, escape}}), 0);

  EXPECT_TRUE(shows(notices(), {"This disk was read as disk   1"}));
  EXPECT_EQ(index_of(3), three_disk_index);
  expect_true_index(3);

  waits_.clear();
  SetRun& update = begin("U", 3);
  EXPECT_EQ(play(update), 0);
  EXPECT_EQ(update.summary().at(2), "         3 Total files using          ");
}

TEST_P(RightDiskTest, LogModeListsTwoDisksOfTheSameFilesBoth) {
  make_three_disk_set();
  // Disk 4 holds what disk 1 holds, names, sizes and dates: an older copy of it.
  pty::write_file(disk_file(4, "A.DAT"), pty::read_file(disk_file(1, "A.DAT")));
  pty::set_mtime(disk_file(4, "A.DAT"), pty::mtime(disk_file(1, "A.DAT")));
  SetRun& run = begin("L", 0);
  EXPECT_EQ(play(run, {{2, 4}, {3, escape}}), 0);

  EXPECT_EQ(notices(), Names{});
  EXPECT_EQ(index_of(4), (Names{"        A.DAT  8-27-1992  9: 5    10240   1",
                                "        A.DAT  8-27-1992  9: 5    10240   2"}));
}

TEST_P(RightDiskTest, LogModeTellsAnEmptyDiskLeftIn) {
  SetRun& run = begin("L", 0);
  EXPECT_EQ(play(run, {{1, 5}, {2, same}, {2, 6}, {3, escape}}), 0);

  EXPECT_TRUE(shows(notices(), {"This disk was read as disk   1"}));
  EXPECT_EQ(index_of(6), Names{});
}

}  // namespace
