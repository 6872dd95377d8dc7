/*
 * Runs the program with the argument N over the files of drive C and checks what the disks of
 * drive A then hold: which file went on which disk, the index DSPAN.$$$ on the last one, and the
 * closing summary. A test adds its sources first, then either has make_set() carry the set through
 * or takes a run from start_new() and drives it itself. File sizes are weighed against the
 * medium's size, so changing one can move files to other disks and alter the expected prompts.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/set_run.h"
#include "pty/temp_tree.h"

namespace {

using pty::LocalTime;
using set_run::SetRun;
using Names = std::vector<std::string>;

/// A new set of the files on drive C, made on the disks of drive A.
class NewSetTest : public set_run::SetTest {
 protected:
  // For sets that are expected to go through: the callers look at the disks and the summary
  // straight after it.
  SetRun& make_set(const std::vector<std::string>& specifications,
                   const std::string& disk_size = "16K") {
    return run_session("N", specifications, "", disk_size);
  }
  // For runs with another ending or keys of their own: the caller answers the prompts, or leaves
  // that to run_to_end().
  SetRun& start_new(const std::vector<std::string>& specifications) {
    return start("N", specifications);
  }
};

TEST_F(NewSetTest, FillsFloppiesLargestFirstAndListsThemOnTheLast) {
  add("SEVEN.DAT", 716800, {1992, 8, 27, 9, 5, 33}, 7);
  add("FIVE.DAT", 512000, {1992, 12, 1, 23, 59, 0}, 5);
  add("THREE.DAT", 307200, {2001, 1, 9, 0, 0, 10}, 3);
  // A 720K disk holds 737280 bytes. SEVEN.DAT leaves 20480 of them, and FIVE.DAT and THREE.DAT
  // together need 819200, so each file takes a disk of its own.
  SetRun& run = make_set({"C:\\*.*"}, "720K");

  EXPECT_EQ(run.asked, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{"SEVEN.DAT"});
  EXPECT_EQ(pty::list_dir(disks_.disk(2)), Names{"FIVE.DAT"});
  EXPECT_EQ(pty::list_dir(disks_.disk(3)), (Names{"DSPAN.$$$", "THREE.DAT"}));
  EXPECT_EQ(pty::read_file(on_disk(1, "SEVEN.DAT")), pty::read_file(source("SEVEN.DAT")));
  EXPECT_EQ(pty::read_file(on_disk(2, "FIVE.DAT")), pty::read_file(source("FIVE.DAT")));
  EXPECT_EQ(pty::read_file(on_disk(3, "THREE.DAT")), pty::read_file(source("THREE.DAT")));
  // The lines follow the order of the disks, and the seconds of the source times are dropped.
  EXPECT_EQ(pty::read_file(on_disk(3, "DSPAN.$$$")),
            "    SEVEN.DAT  8-27-1992  9: 5   716800   1\r\n"
            "     FIVE.DAT 12- 1-1992 23:59   512000   2\r\n"
            "    THREE.DAT  1- 9-2001  0: 0   307200   3\r\n");
  EXPECT_EQ(
      run.summary(),
      (Names{"         3 Files moved this session.  ", "   1536000 bytes.                     ",
             "         3 Total files using          ", "   1536000 bytes on   3 disks.        "}));
}

TEST_F(NewSetTest, FileAsLargeAsTheFreeSpaceFillsTheDiskAndTheIndexGoesAlone) {
  add("TEN.DAT", 10240);
  add("SIX.DAT", 6144);  // exactly what TEN.DAT leaves of 16K
  SetRun& run = make_set({"C:\\*.*"});

  // 10240 and 6144 bytes make exactly 16384, so not even the index of two short lines fits on disk
  // 1 and a second disk is asked for.
  EXPECT_EQ(run.asked, (std::vector<int>{1, 2}));
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), (Names{"SIX.DAT", "TEN.DAT"}));
  EXPECT_EQ(pty::list_dir(disks_.disk(2)), Names{"DSPAN.$$$"});
  // Both lines name disk 1, though the index itself lies on disk 2.
  EXPECT_EQ(index_on(2), (Names{"      TEN.DAT  8-27-1992  9: 5    10240   1",
                                "      SIX.DAT  8-27-1992  9: 5     6144   1"}));
  // The disk that holds the index alone is not counted.
  EXPECT_EQ(run.summary().at(3), "     16384 bytes on   1 disks.        ");
}

// Of a medium of a known size, a file no empty disk takes is left out before any disk is asked
// for; the set goes through without it.
TEST_F(NewSetTest, FileLargerThanAnyDiskIsNeverPlaced) {
  // 20480 bytes against the 16384 of an empty 16K disk.
  add("HUGE.DAT", 20480);
  add("TINY.TXT", 1024);
  SetRun& run = start_new({"C:\\*.*"});
  // Leaving the file out is reported but does not count as a failure, so the status is 0.
  EXPECT_EQ(run.run_to_end(), 0) << run.session().screen_text();
  EXPECT_EQ(run.asked, std::vector<int>{1});
  EXPECT_TRUE(run.wrote_line("/DSPAN: $End")) << run.session().output();
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), (Names{"DSPAN.$$$", "TINY.TXT"}));
  EXPECT_NE(run.session().output().find(
                "dspan: left out C:\\HUGE.DAT: larger than a whole disk of this medium"),
            std::string::npos)
      << run.session().output();
}

TEST_F(NewSetTest, EscapeAtTheFirstDiskStopsBeforeAnyCopy) {
  add("A.TXT", 1024);
  SetRun& run = start_new({"C:\\*.*"});
  ASSERT_TRUE(run.wait_for_key());
  EXPECT_EQ(run.disk_asked(), 1);
  // The disk is in the drive before Escape, so a copy made in spite of the key would show in the
  // listing below.
  disks_.insert(1);
  run.press(set_run::escape);

  EXPECT_EQ(run.session().wait_exit(), 0);
  EXPECT_TRUE(run.wrote_line("/DSPAN: User invoked abort")) << run.session().output();
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{});
}

TEST_F(NewSetTest, SameFileNamedTwiceIsCopiedAndListedOnce) {
  add("A.TXT", 2048);
  add("B.TXT", 1024);
  // The pattern already gathers A.TXT, and the second specification names it once more.
  SetRun& run = make_set({"C:\\*.TXT", "C:\\A.TXT"});

  // The dropped second A.TXT keeps disk 0 and the order by disk moves it to the front in
  // exchange for A.TXT, which so comes after B.TXT.
  EXPECT_EQ(index_on(1), (Names{"        B.TXT  8-27-1992  9: 5     1024   1",
                                "        A.TXT  8-27-1992  9: 5     2048   1"}));
  // 2048 and 1024 bytes make 3072; a second count of A.TXT would give 5120.
  EXPECT_EQ(
      run.summary(),
      (Names{"         2 Files moved this session.  ", "      3072 bytes.                     ",
             "         2 Total files using          ", "      3072 bytes on   1 disks.        "}));
}

TEST_F(NewSetTest, SecondFileOfTheSameNameFromAnotherFolderIsLeftOut) {
  pty::write_sized_file(source("ONE/A.TXT"), 2048, 1);
  pty::write_sized_file(source("TWO/A.TXT"), 3072, 2);
  // Both files would land under the same name in the root of drive A, and the one from the
  // specification given first is kept.
  SetRun& run = make_set({"C:\\ONE\\*.*", "C:\\TWO\\*.*"});

  EXPECT_EQ(pty::list_dir(disks_.disk(1)), (Names{"A.TXT", "DSPAN.$$$"}));
  // The two sources differ in size, so this comparison tells which of them was copied.
  EXPECT_EQ(pty::read_file(on_disk(1, "A.TXT")), pty::read_file(source("ONE/A.TXT")));
  EXPECT_EQ(index_on(1).size(), 1u);
  EXPECT_EQ(run.summary().at(0), "         1 Files moved this session.  ");
  EXPECT_NE(run.session().output().find("C:\\TWO\\A.TXT"), std::string::npos)
      << "the file left out is named";
}

TEST_F(NewSetTest, EmptyFilesAreNeitherCopiedNorListed) {
  add("EMPTY.TXT", 0);
  add("FULL.TXT", 1024);
  SetRun& run = make_set({"C:\\*.*"});

  EXPECT_EQ(pty::list_dir(disks_.disk(1)), (Names{"DSPAN.$$$", "FULL.TXT"}));
  EXPECT_EQ(index_on(1), Names{"     FULL.TXT  8-27-1992  9: 5     1024   1"});
  // The total leaves the empty file out as well.
  EXPECT_EQ(run.summary().at(2), "         1 Total files using          ");
}

TEST_F(NewSetTest, HiddenAndReadOnlySourcesAreCopiedAndKeepTheirModes) {
  add(".HID.TXT", 1024);
  add("RO.TXT", 2048);
  ::chmod(source("RO.TXT").c_str(), 0444);
  make_set({"C:\\*.*"});

  EXPECT_EQ(pty::list_dir(disks_.disk(1)), (Names{".HID.TXT", "DSPAN.$$$", "RO.TXT"}));
  EXPECT_EQ(pty::read_file(on_disk(1, "RO.TXT")), pty::read_file(source("RO.TXT")));
  struct stat source_mode {};
  struct stat copy_mode {};
  ASSERT_EQ(::stat(source("RO.TXT").c_str(), &source_mode), 0);
  ASSERT_EQ(::stat(on_disk(1, "RO.TXT").c_str(), &copy_mode), 0);
  // The modes kept are those of the sources: the run must leave the original read-only.
  EXPECT_EQ(source_mode.st_mode & 07777, 0444u);
  // The copy does not take over 0444; its owner can write to it.
  EXPECT_NE(copy_mode.st_mode & S_IWUSR, 0u) << "the copy on the set is a normal file";
  // The summary speaks of files moved, yet the source has to be there still.
  EXPECT_TRUE(pty::file_exists(source(".HID.TXT")));
}

TEST_F(NewSetTest, CopiesKeepTheirSourcesDateAndMinute) {
  struct Case {
    std::string_view name;
    LocalTime source_time;
    std::string_view copy_time;
  };
  // Seconds are cut off, not rounded: 23:59:59 on 29 February becomes 23:59:00 of the same day,
  // where rounding up would give 1 March.
  const Case cases[] = {
      {"A.TXT", {1992, 8, 27, 9, 5, 33}, "1992-08-27 09:05:00"},
      {"B.TXT", {1980, 1, 1, 0, 0, 0}, "1980-01-01 00:00:00"},
      {"C.TXT", {2024, 2, 29, 23, 59, 59}, "2024-02-29 23:59:00"},
  };
  for (const Case& c : cases)
    add(c.name, 1024, c.source_time);
  make_set({"C:\\*.*"});

  // Three files of 1024 bytes fit on one 16K disk, so all the copies are looked for on disk 1.
  for (const Case& c : cases) {
    EXPECT_EQ(set_run::time_text(pty::mtime(on_disk(1, c.name))), c.copy_time) << c.name;
  }
}

TEST_F(NewSetTest, NoFileGatheredEndsWithAnErrorBeforeAnyDiskIsAsked) {
  add("A.TXT", 1024);
  // With a disk in the drive, anything the run wrote by mistake would be found by the last check.
  disks_.insert(1);
  // Without a terminal a disk request would read the end of the input as Escape, status 0.
  const pty::PlainRun run =
      set_run::run_plain(disks_, sources_.path(), {"N", "A:", "C:\\*.XYZ"}, "16K", "");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(run.err.empty());
  // No closing line of any kind may appear on standard output, neither for a finished set nor for
  // an abort.
  EXPECT_EQ(run.out.find("/DSPAN:"), std::string::npos) << run.out;
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{});
}

TEST_F(NewSetTest, CopyThatCannotBeWrittenAbortsTheSet) {
  add("A.TXT", 1024);
  // A folder in the way of the copy: the target cannot be created, though the disk has room.
  std::filesystem::create_directories(on_disk(1, "A.TXT"));
  SetRun& run = start_new({"C:\\*.*"});

  // An aborted set still ends with status 0, unlike the run above that gathers no file, so the
  // messages have to tell the failure.
  EXPECT_EQ(run.run_to_end(), 0);
  EXPECT_TRUE(run.wrote_line("C:\\A.TXT FAILURE! System fault assumed")) << run.session().output();
  EXPECT_TRUE(run.wrote_line("/DSPAN: Aborted!")) << run.session().output();
  // The index would describe a set that was never completed, so none may be left on a disk.
  EXPECT_EQ(disks_with_index(3), std::vector<int>{});
}

}  // namespace
