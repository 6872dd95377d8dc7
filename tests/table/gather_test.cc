/*
 * Runs gather_files over files made in temporary directories that stand in for drives through the
 * DSPAN_DRIVE_ variables. The checks read the table built from the scratch file, the returned
 * specifications that gave nothing, standard error and the window's message area. In the fixture,
 * file() makes a source and gather() does one run, replacing gave_nothing_ and errors_ with that
 * run's results, so they must be checked before the next call. The index limits are tested without
 * the fixture, because there each case needs a drive of its own.
 */
#include "table/gather.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/text_fields.h"
#include "dos/screen/text_screen.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

using test_support::message_area;

std::vector<std::string> names_of(const FileTable& table) {
  std::vector<std::string> names;
  for (const FileRecord& record : table)
    names.emplace_back(significant_name(record));
  return names;
}

/// Drive A is a temporary directory; the window is open; standard error is captured.
class GatherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sources are on drive A, so with B: as destination none is left out for being on the
    // destination drive.
    run_.destination = "B:";
    window_open(run_.window, "T");
  }

  // The fixed time is what the tests compare with: records are expected to show 1992-03-27 12:34,
  // and the update test sets its old entries around that minute.
  void file(const std::string& path, std::size_t size = 10) {
    pty::write_sized_file(disk_ / path, size);
    pty::set_mtime(disk_ / path, {1992, 3, 27, 12, 34, 56});
  }

  /// Gathers `specifications` and returns the table they give (empty for none); keeps what
  /// went to standard error in `errors_`.
  FileTable gather(const std::vector<std::string>& specifications, OldIndex* old_set = nullptr) {
    // A new scratch file for each run, so that records of an earlier run cannot get into this
    // table.
    ScratchFile scratch;
    testing::internal::CaptureStderr();
    gave_nothing_ = gather_files(specifications, run_, scratch, old_set);
    errors_ = testing::internal::GetCapturedStderr();
    // A run that gathered nothing gives an empty table here and does not reach
    // create_table_from_scratch.
    if (scratch.count() == 0)
      return {};
    return create_table_from_scratch(scratch);
  }

  // disk_ must be declared before drive_, which is initialised from its path. Destruction goes the
  // other way round: the variable gets its old value back before the directory is removed.
  pty::TempDir disk_;
  test_support::ScopedEnv drive_{"DSPAN_DRIVE_A", disk_.path()};
  RunContext run_;
  std::vector<std::string> gave_nothing_;
  std::string errors_;
};

TEST_F(GatherTest, FollowsTheSpecificationsAndTheSearchOrder) {
  // The files are made out of name order, so the sorted names expected below cannot come from the
  // order of creation.
  file("SRC/B.TXT", 20);
  file("SRC/A.TXT", 10);
  file("SRC/C.DOC", 30);
  file("SRC/EMPTY.TXT", 0);
  file("SRC/.H", 5);
  file("SRC/SUB/D.TXT", 40);
  file("SRC/R.TXT", 50);
  file("OTHER/Z.TXT", 60);
  // A read-only file is gathered like the others.
  ASSERT_EQ(::chmod((disk_ / "SRC/R.TXT").c_str(), 0444), 0);

  const FileTable table = gather(
      {"A:\\SRC\\*.TXT", "A:\\NOWHERE\\*.*", "a:OTHER\\*.*", "A:\\SRC\\*.*", "A:\\SRC\\C.DOC"});
  // Rows follow the order of the specifications and, within one, the order of names: 3 from *.TXT,
  // none from NOWHERE, 1 from OTHER, 5 from *.* and 1 from C.DOC make 10. A file found again under
  // the same path gets another row, and "a:OTHER" stays as typed. D.TXT is missing because SUB is
  // not entered.
  const std::vector<std::string> expected = {
      "A:\\SRC\\A.TXT", "A:\\SRC\\B.TXT", "A:\\SRC\\R.TXT", "a:OTHER\\Z.TXT", "A:\\SRC\\.H",
      "A:\\SRC\\A.TXT", "A:\\SRC\\B.TXT", "A:\\SRC\\C.DOC", "A:\\SRC\\R.TXT", "A:\\SRC\\C.DOC"};
  EXPECT_EQ(names_of(table), expected);
  EXPECT_EQ(gave_nothing_, std::vector<std::string>{"A:\\NOWHERE\\*.*"});
  // No two files share a size, so a size in the wrong row shows that the record belongs to another
  // file.
  const std::int32_t sizes[] = {10, 20, 50, 60, 5, 10, 20, 30, 50, 30};
  // Must stop the test on a mismatch, since the loop below indexes sizes by the table's length.
  ASSERT_EQ(table.size(), std::size(sizes));
  for (std::size_t i = 0; i < table.size(); ++i) {
    const FileRecord& record = table[i];
    EXPECT_EQ(record.size, sizes[i]);
    EXPECT_EQ(record.year, 1992);
    EXPECT_EQ(record.month, 3);
    EXPECT_EQ(record.day, 27);
    EXPECT_EQ(record.hour, 12);
    EXPECT_EQ(record.minute, 34);
    EXPECT_EQ(record.disk, 0);
  }
  // The empty file is left out by both specifications that find it.
  EXPECT_EQ(errors_,
            "dspan: left out A:\\SRC\\EMPTY.TXT: an empty file\n"
            "dspan: no file gathered from 'A:\\NOWHERE\\*.*': it matches no file\n"
            "dspan: left out A:\\SRC\\EMPTY.TXT: an empty file\n"
            "dspan: not entered A:\\SRC\\SUB: a folder; its files need a specification of their "
            "own, as A:\\SRC\\SUB\\*.*\n");
}

TEST_F(GatherTest, SpecificationsThatGiveNoFileAreNamedAsTyped) {
  file("SRC/EMPTY.TXT", 0);
  file("SRC/A.TXT", 10);
  std::filesystem::create_directory(disk_ / "SRC/SUB");
  // Five ways to give nothing: a pattern matching only an empty file, one matching no file, a
  // missing directory, a drive without a match, and a folder named without a pattern.
  const std::vector<std::string> specifications = {"A:\\SRC\\E*.*", "A:\\SRC\\*.GIF",
                                                   "a:\\missing\\x.txt", "Q:\\*.*", "A:\\SRC\\SUB"};
  EXPECT_TRUE(gather(specifications).empty());
  EXPECT_EQ(gave_nothing_, specifications);
  EXPECT_EQ(errors_,
            "dspan: left out A:\\SRC\\EMPTY.TXT: an empty file\n"
            "dspan: no file gathered from 'A:\\SRC\\E*.*': every file it matches is left out\n"
            "dspan: no file gathered from 'A:\\SRC\\*.GIF': it matches no file\n"
            "dspan: no file gathered from 'a:\\missing\\x.txt': it matches no file\n"
            "dspan: no file gathered from 'Q:\\*.*': it matches no file\n"
            "dspan: not entered A:\\SRC\\SUB: a folder; its files need a specification of their "
            "own, as A:\\SRC\\SUB\\*.*\n"
            "dspan: no file gathered from 'A:\\SRC\\SUB': it matches no file\n");
  // message_area() joins its 38-column rows without breaks, so two texts padded to 38 characters
  // match as two rows, one right below the other.
  EXPECT_NE(message_area().find(padded("No file gathered from:", 38) + padded("Q:\\*.*", 38)),
            std::string::npos)
      << message_area();
  EXPECT_EQ(nothing_gathered_report(gave_nothing_),
            "dspan: no files for the file table: nothing gathered from 'A:\\SRC\\E*.*' "
            "'A:\\SRC\\*.GIF' 'a:\\missing\\x.txt' 'Q:\\*.*' 'A:\\SRC\\SUB'");
}

TEST_F(GatherTest, SourcesOnTheDestinationDriveAreLeftOut) {
  file("SRC/A.TXT", 10);
  // Drive D reaches the same directory as drive A by a different spelling, so comparing the root
  // paths as text would not find them equal.
  const test_support::ScopedEnv same_root("DSPAN_DRIVE_D", disk_.path() + "/SRC/..");
  run_.destination = "a:";
  // One file named through the destination drive, through the second drive letter and by its host
  // path; all three must be recognised as being on the destination.
  const std::vector<std::string> specifications = {"A:\\SRC\\*.*", "D:\\SRC\\A.TXT",
                                                   disk_.path() + "/SRC/A.TXT"};
  EXPECT_TRUE(gather(specifications).empty());
  EXPECT_EQ(gave_nothing_, specifications);
  for (const std::string& left_out : {std::string("A:\\SRC\\A.TXT"), std::string("D:\\SRC\\A.TXT"),
                                      disk_.path() + "/SRC/A.TXT"}) {
    EXPECT_NE(errors_.find("dspan: left out " + left_out + ": a file on the destination drive\n"),
              std::string::npos)
        << errors_;
  }

  // With another destination they are sources as any other.
  run_.destination = "B:";
  for (const std::string& specification : specifications) {
    // The wildcard specification gives the path of the file it found; the other two are already
    // full paths and come back as typed.
    const std::string gathered = specification.ends_with("*.*") ? "A:\\SRC\\A.TXT" : specification;
    EXPECT_EQ(names_of(gather({specification})), std::vector<std::string>{gathered});
    EXPECT_EQ(errors_, "");
  }
}

TEST(GatherLeftOutTest, LeavesOutWhatTheIndexCannotList) {
  const std::string dir63(54, 'D');  // A:\ + 54 + \ + X.TXT is 63 characters
  const std::string dir64(55, 'D');
  // The limits are tried from both sides: a base of 8 characters passes and 9 fails, an extension
  // of 3 passes and 4 fails, 99,999,999 bytes pass and 100,000,000 fail. ABCDEFGHIJKL has only 12
  // characters, as many as ABCDEFGH.TXT, but without a dot they are all base. Spaces count against
  // a name only at its ends, and DSPAN.$$$ is refused in either letter case.
  const struct {
    std::string directory, name;
    off_t size;
    bool left_out;
  } cases[] = {
      {"", "ABCDEFGH.TXT", 10, false},
      {"", "ABCDEFGHI.TXT", 10, true},
      {"", "A.ABC", 10, false},
      {"", "A.ABCD", 10, true},
      {"", "ABCDEFGHIJKL", 10, true},
      {"", " A.TXT", 10, true},
      {"", "A.TXT ", 10, true},
      {"", "A .TXT", 10, false},
      {"", "A\\B.TXT", 10, true},
      {"", "A:B.TXT", 10, true},
      {"", "BIG.DAT", 99'999'999, false},
      {"", "BIG.DAT", 100'000'000, true},
      {"", "EMPTY.TXT", 0, true},
      {"", "DSPAN.$$$", 10, true},
      {"", "dspan.$$$", 10, true},
      {"", "DSPAN.$$", 10, false},
      {dir63, "X.TXT", 10, false},
      // A source path may be as long as the host allows.
      {dir64, "X.TXT", 10, false},
      {std::string(250, 'L') + "/" + std::string(250, 'M'), "X.TXT", 10, false},
  };
  for (const auto& c : cases) {
    // A fresh disk per case, so that *.* finds just the one file under test.
    pty::TempDir disk;
    const test_support::ScopedEnv drive("DSPAN_DRIVE_A", disk.path());
    const std::string host_dir = c.directory.empty() ? disk.path() : disk / c.directory;
    std::filesystem::create_directories(host_dir);
    const std::string host_file = host_dir + "/" + c.name;
    pty::write_file(host_file, "");
    // Sets the length without writing data, which keeps the 100,000,000-byte case quick.
    ASSERT_EQ(::truncate(host_file.c_str(), c.size), 0);
    std::string specification = c.directory.empty() ? "A:\\*.*" : "A:\\" + c.directory + "\\*.*";
    // Only the directory is in the specification so far, so a backslash or colon in the file's own
    // name is not touched.
    std::replace(specification.begin(), specification.end(), '/', '\\');
    // Cuts the three characters of "*.*" and adds the name: "A:\*.*" with A.ABC becomes
    // "A:\A.ABC".
    const std::string path = specification.substr(0, specification.size() - 3) + c.name;

    RunContext run;
    run.destination = "B:";
    // Opened anew for each case, because a gathered file is checked to leave no "Left out" in the
    // message area, where an earlier case may have put one.
    window_open(run.window, "T");
    ScratchFile scratch;
    testing::internal::CaptureStderr();
    gather_files(std::vector<std::string>{specification}, run, scratch, nullptr);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(scratch.count(), c.left_out ? 0u : 1u) << path;
    if (c.left_out) {
      EXPECT_NE(errors.find("dspan: left out " + path + ": "), std::string::npos) << errors;
      EXPECT_NE(message_area().find("Left out"), std::string::npos) << path;
      EXPECT_NE(message_area().find(path.substr(0, 38)), std::string::npos) << path;
    } else {
      EXPECT_EQ(errors, "") << path;
      EXPECT_EQ(message_area().find("Left out"), std::string::npos) << path;
      EXPECT_EQ(significant_name(create_table_from_scratch(scratch)[0]), path);
    }
  }
}

TEST_F(GatherTest, SecondFileOfABareNameIsLeftOut) {
  // The file gathered first keeps the bare name, and names differing only in letter case count as
  // the same. In the second case even one file reached as "A:" and then "a:" is a clash, as the
  // paths are spelled differently.
  const struct {
    std::vector<std::string> files;
    std::vector<std::string> specifications;
    std::vector<std::string> gathered;
    std::string left_out, earlier;
  } cases[] = {
      {{"X/A.TXT", "Y/A.TXT"},
       {"A:\\X\\*.*", "A:\\Y\\*.*"},
       {"A:\\X\\A.TXT"},
       "A:\\Y\\A.TXT",
       "A:\\X\\A.TXT"},
      {{"X/A.TXT"},
       {"A:\\X\\A.TXT", "a:\\X\\A.TXT"},
       {"A:\\X\\A.TXT"},
       "a:\\X\\A.TXT",
       "A:\\X\\A.TXT"},
      {{"X/a.txt", "Y/A.TXT"},
       {"A:\\Y\\*.*", "A:\\X\\*.*"},
       {"A:\\Y\\A.TXT"},
       "A:\\X\\a.txt",
       "A:\\Y\\A.TXT"},
      {{"X/a.txt", "X/A.TXT", "X/B.TXT"},
       {"A:\\X\\*.*"},
       {"A:\\X\\A.TXT", "A:\\X\\B.TXT"},
       "A:\\X\\a.txt",
       "A:\\X\\A.TXT"},
  };
  for (const auto& c : cases) {
    // The disk lasts for the whole test, so the folders of the previous case must go first;
    // remove_all accepts a missing one.
    std::filesystem::remove_all(disk_ / "X");
    std::filesystem::remove_all(disk_ / "Y");
    for (const std::string& name : c.files)
      file(name);
    window_open(run_.window, "T");
    EXPECT_EQ(names_of(gather(c.specifications)), c.gathered) << c.left_out;
    EXPECT_NE(errors_.find("dspan: left out " + c.left_out + ": "), std::string::npos) << errors_;
    EXPECT_NE(errors_.find(c.earlier), std::string::npos) << errors_;
    EXPECT_NE(message_area().find(c.left_out), std::string::npos) << c.left_out;
    EXPECT_NE(message_area().find(c.earlier), std::string::npos) << c.earlier;
  }
}

// The counterpart of the clash above: a path spelled exactly the same is no second file of that
// name, so it gets another row and no message.
TEST_F(GatherTest, SamePathNamedTwiceIsGatheredTwice) {
  file("X/A.TXT");
  file("X/B.TXT");
  const std::vector<std::string> expected = {"A:\\X\\A.TXT", "A:\\X\\B.TXT", "A:\\X\\A.TXT"};
  EXPECT_EQ(names_of(gather({"A:\\X\\*.TXT", "A:\\X\\A.TXT"})), expected);
  EXPECT_EQ(errors_, "");
}

TEST_F(GatherTest, UpdateMatchesEveryRecordAgainstTheOldSet) {
  file("X/A.TXT");
  file("X/B.TXT");
  OldIndex old_set{{listed_record("A.TXT"), listed_record("B.TXT"), listed_record("C.TXT")}, 4};
  // A reference into old_set, so the checks below see what the run changed there.
  FileTable& old_entries = old_set.entries;
  const int minutes[] = {33, 34, 35};  // older, the same, newer than the gathered files
  for (std::size_t i = 0; i < 3; ++i) {
    old_entries[i].year = 1992;
    old_entries[i].month = 3;
    old_entries[i].day = 27;
    old_entries[i].hour = 12;
    old_entries[i].minute = static_cast<std::int16_t>(minutes[i]);
    old_entries[i].size = 10;  // the gathered files' size: within a minute a size apart is newer
    // Disks 2, 3 and 4 are distinct and not zero, so an untouched entry can be told from one
    // negated or set to 0.
    old_entries[i].disk = static_cast<std::int16_t>(i + 2);
  }
  // A.TXT at 12:34 is newer than its entry at 12:33: the row keeps disk 0 and the entry goes from
  // 2 to -2. B.TXT has the same minute and size: the row takes disk 3 and the entry becomes 0.
  // C.TXT has no source, so its entry stays at 4.
  const FileTable table = gather({"A:\\X\\*.*"}, &old_set);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].disk, 0);  // newer than the copy on disk 2
  EXPECT_EQ(old_entries[0].disk, -2);
  EXPECT_EQ(table[1].disk, 3);  // takes over the copy on disk 3
  EXPECT_EQ(old_entries[1].disk, 0);
  EXPECT_EQ(old_entries[2].disk, 4);
}

}  // namespace
