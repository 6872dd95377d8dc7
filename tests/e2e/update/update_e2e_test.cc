/*
 * Runs updates of a set in mode U and compares the disks, the index and the window's text with
 * what the update rules give. The set is first laid down by mode N from the sources, or written by
 * hand when a case needs files on chosen disks. A case then adds or replaces sources, puts a disk
 * in the drive and lets the session answer the prompts. The sources must change after the set is
 * made and before the update starts, or the update would see no difference.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <string_view>
#include <vector>

#include "harness/set_run.h"
#include "pty/temp_tree.h"
#include "table/index_file.h"

namespace {

using pty::LocalTime;
using set_run::SetRun;
using Names = std::vector<std::string>;

// The index keeps no seconds, so one minute past the 9:05 of the set's files is the least that
// makes a source newer than its copy.
constexpr LocalTime a_minute_later = {1992, 8, 27, 9, 6, 0};

/// One file of a set written by hand: where it lies and how large it is.
struct SetFile {
  // Serves as the file's name on its disk and as the name in its index line.
  std::string_view name;
  int size;
  int disk;
};

/// Updates of a set; `make_set` writes the set with mode N.
class UpdateTest : public set_run::SetTest {
 protected:
  // The assertion leaves only this function, so a caller goes on after a failed run; BaseSetTest
  // therefore checks the index itself before any case starts.
  void make_set(const std::vector<std::string>& specifications) {
    run_session("N", specifications);
    ASSERT_FALSE(HasFailure());
  }

  /// Starts an update with the last disk of the set in the drive.
  SetRun& start_update(int last_disk,
                       const std::vector<std::string>& specifications = {"C:\\*.*"}) {
    disks_.insert(last_disk);
    return start("U", specifications);
  }

  // Answers holds one letter for each question about an outdated copy, D or R, in the order they
  // are asked. A case that must press keys itself, or expects the run to stop early, uses
  // start_update instead.
  SetRun& update(int last_disk, std::string_view answers = "",
                 const std::vector<std::string>& specifications = {"C:\\*.*"}) {
    disks_.insert(last_disk);
    return run_session("U", specifications, answers);
  }

  /// Writes the files of a set and its index, as a run of mode N on disk `last_disk` leaves it.
  void write_set(const std::vector<SetFile>& files, int last_disk) {
    // The lines stand in the order of the list given, so the caller decides the order of the
    // index.
    std::string index;
    for (const SetFile& file : files) {
      pty::write_sized_file(on_disk(file.disk, file.name), file.size);
      // The file's time and size must agree with its index line, or the set would contradict
      // itself before the update begins.
      pty::set_mtime(on_disk(file.disk, file.name), {1992, 8, 27, 9, 5, 0});
      index += format_index_line(file.name, {1992, 8, 27, 9, 5}, file.size, file.disk) + "\r\n";
    }
    pty::write_file(on_disk(last_disk, "DSPAN.$$$"), index);
  }
};

/// The set most cases start from: BIG.DAT and MID.DAT on disk 1, SMALL.TXT on disk 2.
class BaseSetTest : public UpdateTest {
 protected:
  // A disk here holds 16384 bytes. BIG.DAT and MID.DAT take 15360 of them, and the 1024 left are
  // too few for the 3072 of SMALL.TXT, which opens disk 2 and brings the index there.
  void SetUp() override {
    UpdateTest::SetUp();
    add("BIG.DAT", 10240);
    add("MID.DAT", 5120);
    add("SMALL.TXT", 3072);
    make_set({"C:\\*.*"});
    ASSERT_EQ(index_on(2), base_index);
  }

  const Names base_index = {"      BIG.DAT  8-27-1992  9: 5    10240   1",
                            "      MID.DAT  8-27-1992  9: 5     5120   1",
                            "    SMALL.TXT  8-27-1992  9: 5     3072   2"};
};

// Escape at the opening prompt comes before the index is read, so it must still be on disk 2
// afterwards. Leaving this way is no error: the exit status is 0.
TEST_F(BaseSetTest, OpeningAsksForTheLastDiskAndEscapeLeavesTheSet) {
  SetRun& run = start_update(2);
  ASSERT_TRUE(run.wait_for_key());
  const Names lines = run.message_lines();
  EXPECT_EQ(
      Names(lines.begin(), lines.begin() + 5),
      (Names{"UPDATE mode selected                  ", " Please insert last disk of old set.  ",
             " IE: The disk that contains the       ", " DSPAN.$$$ file.                      ",
             "                                      "}));
  EXPECT_TRUE(run.prompts("...Press any key to continue..."));
  run.press(set_run::escape);

  EXPECT_EQ(run.session().wait_exit(), 0);
  EXPECT_TRUE(run.wrote_line("/DSPAN: User invoked abort"));
  EXPECT_EQ(index_on(2), base_index);
}

// The opening prompt is not among the disks asked for; the single 2 is the request for the disk
// that takes the index. The total is 10240 + 5120 + 3072 = 18432 bytes.
TEST_F(BaseSetTest, NothingNewCopiesNothingAndRewritesTheIndexOnTheHighestDisk) {
  const auto disk_one = set_run::snapshot(disks_.disk(1));
  SetRun& run = update(2);

  EXPECT_EQ(run.asked, std::vector<int>{2});
  EXPECT_EQ(run.questions, Names{});
  EXPECT_EQ(set_run::snapshot(disks_.disk(1)), disk_one);
  EXPECT_EQ(index_on(2), base_index);
  EXPECT_EQ(
      run.summary(),
      (Names{"         0 Files moved this session.  ", "         0 bytes.                     ",
             "         3 Total files using          ", "     18432 bytes on   2 disks.        "}));
}

// Deleting the old copy raises the room on disk 1 from 1024 to 6144 bytes, so the new 5120 bytes
// go back to the same disk.
TEST_F(BaseSetTest, NewerFileIsCopiedAndItsOldCopyDeleted) {
  add("MID.DAT", 5120, a_minute_later, 9);
  SetRun& run = update(2, "D");

  EXPECT_EQ(run.questions, (Names{"Delete or Rename old version of:      "
                                  "A:\\MID.DAT (D/R)?                     "}));
  // The outdated copy's disk, then that disk again to fill the room, then the index's.
  EXPECT_EQ(run.asked, (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(pty::read_file(on_disk(1, "MID.DAT")), pty::read_file(source("MID.DAT")));
  EXPECT_EQ(set_run::time_text(pty::mtime(on_disk(1, "MID.DAT"))), "1992-08-27 09:06:00");
  EXPECT_EQ(index_on(2), (Names{"      BIG.DAT  8-27-1992  9: 5    10240   1",
                                "      MID.DAT  8-27-1992  9: 6     5120   1",
                                "    SMALL.TXT  8-27-1992  9: 5     3072   2"}));
  EXPECT_EQ(run.summary().at(0), "         1 Files moved this session.  ");
  EXPECT_EQ(run.summary().at(1), "      5120 bytes.                     ");
}

TEST_F(BaseSetTest, NewerFileIsCopiedAndItsOldCopyRenamed) {
  // Read before the update, since afterwards these bytes must be found under the new name.
  const std::string old_copy = pty::read_file(on_disk(1, "MID.DAT"));
  add("MID.DAT", 5120, a_minute_later, 9);
  SetRun& run = update(2, "R");

  EXPECT_EQ(pty::list_dir(disks_.disk(1)), (Names{"-MID.DAT", "BIG.DAT"}));
  EXPECT_EQ(pty::read_file(on_disk(1, "-MID.DAT")), old_copy);
  // The renamed copy leaves no room on disk 1, so the new one goes to disk 2.
  EXPECT_EQ(pty::read_file(on_disk(2, "MID.DAT")), pty::read_file(source("MID.DAT")));
  EXPECT_EQ(index_on(2), (Names{"      BIG.DAT  8-27-1992  9: 5    10240   1",
                                "     -MID.DAT  8-27-1992  9: 5     5120   1",
                                "      MID.DAT  8-27-1992  9: 6     5120   2",
                                "    SMALL.TXT  8-27-1992  9: 5     3072   2"}));
  EXPECT_TRUE(run.showed("Renamed to -MID.DAT                   "));
  EXPECT_EQ(run.summary().at(2), "         4 Total files using          ");
}

// BIG.DAT differs in size too, yet an older source never replaces its copy. The total tells whose
// sizes are counted: the copies give 18432 bytes, while the sources would give 9216 + 5120 + 3072
// = 17408.
TEST_F(BaseSetTest, OlderFileAndFileOfTheSameMinuteAreListedNotCopied) {
  const auto disk_one = set_run::snapshot(disks_.disk(1));
  add("BIG.DAT", 9216, {1992, 8, 27, 9, 4, 0}, 5);
  add("MID.DAT", 5120, {1992, 8, 27, 9, 5, 59}, 5);  // seconds alone are not seen
  SetRun& run = update(2);

  EXPECT_EQ(run.asked, std::vector<int>{2});
  EXPECT_EQ(set_run::snapshot(disks_.disk(1)), disk_one);
  // The copies stay, so the index lists them as they are on their disk, not the sources.
  EXPECT_EQ(index_on(2), base_index);
  EXPECT_EQ(run.summary().at(0), "         0 Files moved this session.  ");
  EXPECT_EQ(run.summary().at(3), "     18432 bytes on   2 disks.        ");
}

// With the minute equal, the size decides: 4096 against 5120 makes the copy outdated, although the
// time in the index line stays 9: 5.
TEST_F(BaseSetTest, FileOfTheSameMinuteWithAnotherSizeOutdatesItsCopy) {
  add("MID.DAT", 4096, {1992, 8, 27, 9, 5, 40}, 6);
  SetRun& run = update(2, "D");

  EXPECT_EQ(run.questions, (Names{"Delete or Rename old version of:      "
                                  "A:\\MID.DAT (D/R)?                     "}));
  // Comparing inside EXPECT_TRUE keeps a failure from printing the whole content of both files.
  EXPECT_TRUE(pty::read_file(on_disk(1, "MID.DAT")) == pty::read_file(source("MID.DAT")));
  EXPECT_EQ(index_on(2), (Names{"      BIG.DAT  8-27-1992  9: 5    10240   1",
                                "      MID.DAT  8-27-1992  9: 5     4096   1",
                                "    SMALL.TXT  8-27-1992  9: 5     3072   2"}));
  EXPECT_EQ(run.summary().at(0), "         1 Files moved this session.  ");
}

// No copy is outdated, so no disk is freed and filling starts at the resume disk. Disk 2 is asked
// for once, for both the file and the index.
TEST_F(BaseSetTest, NewFileFillsTheResumeDiskFirst) {
  add("NEW.TXT", 2048);
  SetRun& run = update(2);

  // Disk 1 is the resume disk of a two-disk set; it has 1K left, so the file goes to disk 2.
  EXPECT_EQ(run.asked, (std::vector<int>{1, 2}));
  EXPECT_EQ(pty::list_dir(disks_.disk(2)), (Names{"DSPAN.$$$", "NEW.TXT", "SMALL.TXT"}));
  EXPECT_EQ(index_on(2), (Names{"      BIG.DAT  8-27-1992  9: 5    10240   1",
                                "      MID.DAT  8-27-1992  9: 5     5120   1",
                                "    SMALL.TXT  8-27-1992  9: 5     3072   2",
                                "      NEW.TXT  8-27-1992  9: 5     2048   2"}));
  EXPECT_EQ(run.summary().at(3), "     20480 bytes on   2 disks.        ");
}

// HUGE.DAT needs 14336 bytes, but disk 1 has 1024 left and disk 2 has 16384 - 3072 = 13312, so
// disk 3 is begun. The index moves along with it, and the old one must not remain on disk 2.
TEST_F(BaseSetTest, SetGrowingOntoANewDiskHasItsIndexThereAlone) {
  add("HUGE.DAT", 14336);
  SetRun& run = update(2);

  EXPECT_EQ(run.asked, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(disks_with_index(3), std::vector<int>{3});
  EXPECT_EQ(index_on(3).back(), "     HUGE.DAT  8-27-1992  9: 5    14336   3");
  EXPECT_EQ(run.summary().at(3), "     32768 bytes on   3 disks.        ");
}

// Disk 1 is put in on purpose, as it has no index. The first key only answers the opening prompt;
// the second, pressed with disk 2 in the drive, makes the search run again.
TEST_F(BaseSetTest, IndexNotFoundIsLookedForAgainAfterTheNextKey) {
  SetRun& run = start_update(1);
  ASSERT_TRUE(run.wait_for_key());
  run.press(set_run::enter);
  ASSERT_TRUE(run.wait_for_key());
  EXPECT_TRUE(run.prompts("DSPAN.$$$ file not found"));
  run.insert_and_press(2);

  EXPECT_EQ(run.run_to_end(), 0);
  EXPECT_TRUE(run.wrote_line("/DSPAN: $End"));
  EXPECT_EQ(index_on(2), base_index);
}

// An index that was never found was never read away, so the one on disk 2 must be intact.
TEST_F(BaseSetTest, EscapeWhereTheIndexIsNotFoundLeavesTheSet) {
  SetRun& run = start_update(1);
  ASSERT_TRUE(run.wait_for_key());
  run.press(set_run::enter);
  ASSERT_TRUE(run.wait_for_key());
  ASSERT_TRUE(run.prompts("DSPAN.$$$ file not found"));
  run.press(set_run::escape);

  EXPECT_EQ(run.session().wait_exit(), 0);
  EXPECT_TRUE(run.wrote_line("/DSPAN: User invoked abort"));
  EXPECT_EQ(index_on(2), base_index);
}

// On POSIX systems a file's own mode does not prevent its removal from a writable directory, so
// the refusal has to come from the program. The run still exits with 0; only the closing line
// tells of the failure.
TEST_F(BaseSetTest, ReadOnlyOutdatedCopyStopsWithADeleteFailure) {
  add("MID.DAT", 5120, a_minute_later, 9);
  ::chmod(on_disk(1, "MID.DAT").c_str(), 0444);
  SetRun& run = start_update(2);

  EXPECT_EQ(run.run_to_end("D"), 0);
  EXPECT_TRUE(run.wrote_line("/DSPAN: Delete failure!...Aborted!")) << run.session().output();
  EXPECT_TRUE(pty::file_exists(on_disk(1, "MID.DAT")));
  // The old index was read away; the set waits for log mode to list it again.
  EXPECT_EQ(disks_with_index(3), std::vector<int>{});
}

// Unlike a failed deletion, a damaged index is refused while it is still on its disk, with status
// 1 and a message on standard error.
TEST_F(BaseSetTest, DamagedIndexLeavesTheSetUntouched) {
  struct Damage {
    std::string_view what;
    std::string_view from;
    std::string_view to;
  };
  // The backslash and the bad size replace text of equal length, 13 characters each, so those
  // lines keep their width and only the field is wrong. An empty from means that the whole index
  // is replaced by to.
  const Damage damages[] = {
      {"a backslash in a name", "      BIG.DAT", "   ..\\BIG.DAT"},
      {"a short line", "      BIG.DAT", "   SHORT.TXT\r\n      BIG.DAT"},
      {"a size that is not a number", "     5120   1", "     5x20   1"},
      {"no whole line", "", "    SMALL.TXT\r\n"},
  };
  // Each damage starts from this copy, so the rounds do not add up.
  const std::string intact = pty::read_file(on_disk(2, "DSPAN.$$$"));
  for (const Damage& damage : damages) {
    std::string damaged(damage.to);
    if (!damage.from.empty()) {
      damaged = intact;
      // The text in from must occur in the index: find would otherwise return npos, and replace
      // would throw. Only its first occurrence is changed.
      damaged.replace(damaged.find(damage.from), damage.from.size(), damage.to);
    }
    pty::write_file(on_disk(2, "DSPAN.$$$"), damaged);
    // Taken after the damaged index is written, so the comparison also proves that the damaged
    // file itself was left alone.
    const auto disk_one = set_run::snapshot(disks_.disk(1));
    const auto disk_two = set_run::snapshot(disks_.disk(2));
    disks_.insert(2);

    const pty::PlainRun run =
        set_run::run_plain(disks_, sources_.path(), {"U", "A:", "C:\\*.*"}, "16K", "\r");
    EXPECT_EQ(run.status, 1) << damage.what;
    EXPECT_FALSE(run.err.empty()) << damage.what;
    EXPECT_EQ(set_run::snapshot(disks_.disk(1)), disk_one) << damage.what;
    EXPECT_EQ(set_run::snapshot(disks_.disk(2)), disk_two) << damage.what;
  }
}

// Each line is well formed, and a name listed twice is no damage in itself, so the number of lines
// alone must cause the refusal. The index is written straight into the disk's directory, where its
// 1474560 bytes are not held to the 16K of the medium.
TEST_F(UpdateTest, IndexListingMoreFilesThanATableHoldsIsRefusedWhole) {
  const std::string line = format_index_line("A.TXT", {1992, 8, 27, 9, 5}, 1024, 1) + "\r\n";
  std::string index;
  for (int i = 0; i < 32768; ++i)
    index += line;
  pty::write_file(on_disk(1, "DSPAN.$$$"), index);
  disks_.insert(1);

  const pty::PlainRun run =
      set_run::run_plain(disks_, sources_.path(), {"U", "A:", "C:\\*.*"}, "16K", "\r");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(run.err.empty());
  EXPECT_EQ(pty::read_file(on_disk(1, "DSPAN.$$$")), index);
}

// After the deletions disk 2 has 14336 bytes free, enough for one file of 8192 but not two; disk 5
// has exactly 8192, and disk 6 takes the third with 12288 free. Disks 1, 3 and 4 have as much room
// as disk 6 but are not asked for. Files without a source stay in the set.
TEST_F(UpdateTest, FreedDisksAreFilledFirstThenTheResumeDisk) {
  // Outdated copies on disks 2, 2 and 5 of a set whose last files lie on disk 7.
  write_set({{"D1.TXT", 4096, 1},
             {"P.TXT", 6144, 2},
             {"Q.TXT", 6144, 2},
             {"X2.TXT", 2048, 2},
             {"D3.TXT", 4096, 3},
             {"D4.TXT", 4096, 4},
             {"R.TXT", 6144, 5},
             {"X5.TXT", 8192, 5},
             {"X6.TXT", 4096, 6},
             {"Z.TXT", 2048, 7}},
            7);
  // Equal sizes and equal last arguments give the three sources the same bytes, so one of them can
  // stand for all in the comparison below.
  for (std::string_view name : {"P.TXT", "Q.TXT", "R.TXT"})
    add(name, 8192, a_minute_later, 4);
  SetRun& run = update(7, "DDD");

  EXPECT_EQ(run.questions.size(), 3u);
  // Disks 2 and 5 for the deletions; then the freed disks 2 and 5, the resume disk 6, and the
  // set's highest disk 7 for the index.
  EXPECT_EQ(run.asked, (std::vector<int>{2, 5, 2, 5, 6, 7}));
  const std::string new_copy = pty::read_file(source("P.TXT"));
  std::vector<std::string> placed;
  // Which file lands on which disk is left open; what counts is one new copy beside the X file on
  // each of the three disks.
  for (int disk : {2, 5, 6}) {
    for (const std::string& name : pty::list_dir(disks_.disk(disk))) {
      if (name.size() == 5 && name.substr(1) == ".TXT" &&
          std::string_view("PQR").find(name[0]) != std::string_view::npos) {
        EXPECT_EQ(pty::read_file(on_disk(disk, name)), new_copy) << name;
        placed.push_back(name);
      }
    }
    EXPECT_EQ(pty::list_dir(disks_.disk(disk)).size(), 2u) << "disk " << disk;
  }
  // Sorting makes the comparison independent of the placement, and would still show a file placed
  // twice or not at all.
  std::sort(placed.begin(), placed.end());
  EXPECT_EQ(placed, (Names{"P.TXT", "Q.TXT", "R.TXT"}));
  EXPECT_EQ(disks_with_index(7), std::vector<int>{7});
  EXPECT_EQ(index_on(7).size(), 10u);
}

// A rename puts a hyphen in front and cuts the last character before the dot to stay within eight.
// From eight hyphens this gives the same eight again, so no new name can be found.
TEST_F(UpdateTest, CopyThatCannotTakeAnotherHyphenStopsWithARenameFailure) {
  add("--------.TXT", 1024);
  make_set({"C:\\*.*"});
  add("--------.TXT", 1024, a_minute_later, 3);
  // The last check takes the first entry of this snapshot, which must be the file and not
  // DSPAN.$$$; a hyphen sorts before D.
  const auto disk_one = set_run::snapshot(disks_.disk(1));
  SetRun& run = start_update(1);

  EXPECT_EQ(run.run_to_end("R"), 0);
  EXPECT_TRUE(run.wrote_line("/DSPAN: Rename failure!")) << run.session().output();
  Names left = pty::list_dir(disks_.disk(1));
  // The index is gone by now, as after a delete failure, but the copy keeps its name and content.
  EXPECT_EQ(left, Names{"--------.TXT"});
  EXPECT_EQ(pty::read_file(on_disk(1, "--------.TXT")), disk_one.at(0).second);
}

}  // namespace
