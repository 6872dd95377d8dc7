#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/text_fields.h"
#include "disks/checked_requests.h"
#include "dos/disk/key_wait.h"
#include "fill/assign.h"
#include "fill/disk_numbering.h"
#include "fill/fill_fixture.h"
#include "fill/filling_disks.h"
#include "pty/test_support.h"
#include "table/record_builder.h"

namespace {

using fill_test::Answer;
using fill_test::DiskChanger;
using test_support::ending_of;

constexpr std::int32_t kilobytes = 1024;
constexpr std::uint32_t disk_bytes = 720 * 1024;
constexpr char escape = 27;

/// Source files on drive C and a set of 720 KB disks for drive A, none in the drive at first.
class Filling : public testing::Test {
 protected:
  Filling()
      : disks_(6),
        source_drive_("DSPAN_DRIVE_C", source_dir_.path()),
        disk_drive_("DSPAN_DRIVE_A", disks_.drive_root()),
        disk_size_("DSPAN_DRIVE_A_SIZE", "720K") {
    window_ = fill_test::opened_window();
    run_.destination = "A:";
    run_.drive = 1;
    run_.disk_requests = std::make_unique<CheckedDiskRequests>(run_);
  }

  /// A gathered file of `size` bytes named `name` on drive C.
  FileRecord source_file(const std::string& name, std::int32_t size) {
    pty::write_sized_file(source_dir_ / name, static_cast<std::size_t>(size),
                          static_cast<unsigned>(size));
    pty::set_mtime(source_dir_ / name, {2020, 6, 1, 12, 30, 0});
    return record_builder::gathered(
        "C:\\" + name,
        {.year = 2020, .month = 6, .day = 1, .hour = 12, .minute = 30, .size = size});
  }

  /// Fills the disks, inserting them as `answers` say; how the run ended, if it did.
  std::optional<dos::ProgramEnd> fill(FileTable& table, DiskNumbering& numbering,
                                      std::vector<Answer> answers) {
    DiskChanger changer(disks_, std::move(answers));
    const auto end =
        ending_of([&] { last_disk_ = assign_and_copy(table, run_, numbering, moved_); });
    prompts_ = changer.finish();
    return end;
  }

  /// The disk each named record was given.
  int disk_of(const FileTable& table, const std::string& name) const {
    // Names are compared with the drive and root in front, as source_file records them. A record
    // made by listed_record has a bare name and isn't found here.
    for (const FileRecord& record : table)
      if (significant_name(record) == "C:\\" + name)
        return record.disk;
    // No record of that name; 0 would be less clear, as it also stands for no disk.
    return -1;
  }

  std::vector<std::string> on_disk(int number) const { return pty::list_dir(disks_.disk(number)); }

  pty::TempDir source_dir_;
  pty::DiskSet disks_;
  fill_test::ScopedVariable source_drive_;
  fill_test::ScopedVariable disk_drive_;
  fill_test::ScopedVariable disk_size_;
  RunContext run_;
  Window& window_ = run_.window;
  MoveCounters moved_;
  int last_disk_ = -1;
  std::vector<std::string> prompts_;
};

// The prompt pads a one-digit number with an extra space: disk 1 is looked for as three spaces and
// "1", which the prompt for disk 12, with its two spaces, doesn't contain.
bool asks_for(const std::string& prompt, int disk) {
  const std::string wanted =
      "Please insert disk " + std::string(disk < 10 ? "  " : " ") + std::to_string(disk);
  return prompt.find(wanted) != std::string::npos;
}

// The table starts out of size order. 700 KB go on disk 1 and leave 20 KB, 500 KB on disk 2 leave
// 220 KB, and the 300 KB file fits in neither rest, so three disks are needed.
TEST_F(Filling, ANewSetTakesTheLargestFileThatFitsDiskByDisk) {
  FileTable table = {source_file("S300.DAT", 300 * kilobytes),
                     source_file("L700.DAT", 700 * kilobytes),
                     source_file("M500.DAT", 500 * kilobytes)};
  DiskNumbering numbering;
  const auto end = fill(table, numbering, {{1, 'x'}, {2, 'x'}, {3, 'x'}});
  ASSERT_FALSE(end.has_value()) << end->text;
  EXPECT_EQ(last_disk_, 3);
  EXPECT_EQ(on_disk(1), std::vector<std::string>{"L700.DAT"});
  EXPECT_EQ(on_disk(2), std::vector<std::string>{"M500.DAT"});
  EXPECT_EQ(on_disk(3), std::vector<std::string>{"S300.DAT"});
  EXPECT_EQ(disk_of(table, "L700.DAT"), 1);
  EXPECT_EQ(disk_of(table, "M500.DAT"), 2);
  EXPECT_EQ(disk_of(table, "S300.DAT"), 3);
  EXPECT_EQ(moved_.files, 3);
  EXPECT_EQ(moved_.bytes, 1500 * kilobytes);
  ASSERT_EQ(prompts_.size(), 3u);
  for (int disk = 1; disk <= 3; ++disk)
    EXPECT_TRUE(asks_for(prompts_[static_cast<std::size_t>(disk - 1)], disk)) << disk;
}

// Both files fit on one disk: 716800 of 737280 bytes leave 20480 for the other. One answer is
// therefore enough, and the names appear in the order of copying, largest first.
TEST_F(Filling, TheWindowShowsTheLargestFileThenEachCopy) {
  FileTable table = {source_file("ONE.DAT", 1000), source_file("TWO.DAT", 716800)};
  DiskNumbering numbering;
  ASSERT_FALSE(fill(table, numbering, {{1, 'x'}}).has_value());
  const std::vector<std::string> expected = {
      "Largest file to transfer this session ",
      " is     716800 bytes long.",
      "Transferring:",
      "",  // after the disk prompt
      "C:\\TWO.DAT",
      "C:\\ONE.DAT",
  };
  // The first message is expected on row 7. All 38 cells are compared with the padded text, so
  // remains of an earlier message behind a shorter line would fail as well.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const int row = 7 + static_cast<int>(i);
    EXPECT_EQ(test_support::cells_text(row, window_.left_column + 1, 38), padded(expected[i], 38))
        << "row " << row;
  }
}

// B400.DAT is too large for the 320 KB left on disk 1, but it must not keep the smaller files
// behind it from being tried. It waits for disk 2.
TEST_F(Filling, SmallerFilesFillWhatTheLargerOnesLeave) {
  FileTable table = {
      source_file("A400.DAT", 400 * kilobytes), source_file("B400.DAT", 400 * kilobytes),
      source_file("C300.DAT", 300 * kilobytes), source_file("D20.DAT", 20 * kilobytes)};
  DiskNumbering numbering;
  ASSERT_FALSE(fill(table, numbering, {{1, 'x'}, {2, 'x'}}).has_value());
  // 320 KB left after the first 400 KB file: the 300 KB one, then 20 KB fill it exactly.
  EXPECT_EQ(on_disk(1), (std::vector<std::string>{"A400.DAT", "C300.DAT", "D20.DAT"}));
  EXPECT_EQ(on_disk(2), std::vector<std::string>{"B400.DAT"});
  EXPECT_EQ(last_disk_, 2);
}

// A file size at the edge of what an empty disk holds, with the script for the run. The number of
// answers is also the number of prompts expected.
struct ExactFit {
  const char* title;
  std::int32_t large;
  std::vector<Answer> answers;
  bool ends;  ///< the run ends at the last answer
  std::vector<std::string> first_disk;
  std::vector<std::string> second_disk;
};

TEST_F(Filling, AFileFitsWhenItIsAsLargeAsTheFreeSpace) {
  const ExactFit cases[] = {
      {"exactly the disk",
       static_cast<std::int32_t>(disk_bytes),
       {{1, 'x'}, {2, 'x'}},
       false,
       {"LARGE.DAT"},
       {"TINY.DAT"}},
      // One byte more never fits: the rest is placed, then disks are asked for until Escape.
      {"a byte more",
       static_cast<std::int32_t>(disk_bytes) + 1,
       {{1, 'x'}, {2, 'x'}, {3, escape}},
       true,
       {"TINY.DAT"},
       {}},
  };
  for (const ExactFit& c : cases) {
    SCOPED_TRACE(c.title);
    pty::DiskSet fresh(3);
    fill_test::ScopedVariable drive("DSPAN_DRIVE_A", fresh.drive_root());
    FileTable table = {source_file("LARGE.DAT", c.large), source_file("TINY.DAT", 1)};
    DiskNumbering numbering;
    DiskChanger changer(fresh, c.answers);
    const auto end = ending_of([&] { assign_and_copy(table, run_, numbering, moved_); });
    EXPECT_EQ(changer.finish().size(), c.answers.size());
    ASSERT_EQ(end.has_value(), c.ends);
    if (c.ends) {
      EXPECT_EQ(end->kind, dos::ProgramEnd::Kind::closing_message);
      EXPECT_EQ(end->text, "/DSPAN: User invoked abort");
    }
    EXPECT_EQ(pty::list_dir(fresh.disk(1)), c.first_disk);
    EXPECT_EQ(pty::list_dir(fresh.disk(2)), c.second_disk);
  }
}

TEST_F(Filling, AnUpdateFillsTheFreedDisksFirst) {
  // Disk 2 of the old set has 120 KB free after a deletion; disks 4 and 5 are empty.
  pty::write_sized_file(disks_.disk(2) + "/KEPT.DAT", 600 * kilobytes);
  FileRecord old_copy = listed_record("OLD.DAT");
  old_copy.size = 100 * kilobytes;
  old_copy.disk = 3;
  FileTable table = {old_copy, source_file("N300.DAT", 300 * kilobytes),
                     source_file("N500.DAT", 500 * kilobytes)};
  // The fields are new_set, freed_disks, next_position and resume_disk. Disk 2 comes from the
  // list; the entry 5 is not below the resume disk 4, so disk 4 follows and counting goes on to 5.
  DiskNumbering numbering{false, {2, 5, 4}, 0, 4};
  ASSERT_FALSE(fill(table, numbering, {{2, 'x'}, {4, 'x'}, {5, 'x'}}).has_value());
  ASSERT_EQ(prompts_.size(), 3u);
  EXPECT_TRUE(asks_for(prompts_[0], 2));
  EXPECT_TRUE(asks_for(prompts_[1], 4));
  EXPECT_TRUE(asks_for(prompts_[2], 5));
  // Neither new file fits in the 120 KB, so disk 2 is asked for and left as it was. N500.DAT then
  // leaves 220 KB on disk 4, too little for N300.DAT.
  EXPECT_EQ(on_disk(2), std::vector<std::string>{"KEPT.DAT"});
  EXPECT_EQ(on_disk(4), std::vector<std::string>{"N500.DAT"});
  EXPECT_EQ(on_disk(5), std::vector<std::string>{"N300.DAT"});
  EXPECT_EQ(last_disk_, 5);
  // OLD.DAT came into the table with disk 3; it keeps that number and isn't counted as moved.
  EXPECT_EQ(moved_.files, 2);
  EXPECT_EQ(significant_name(table.back()), "OLD.DAT");  // the smallest stands last
  EXPECT_EQ(table.back().disk, 3);
}

// Both records have the same name and already have a disk, so no file waits to be copied.
TEST_F(Filling, NothingToCopyAsksForNoDiskAndShowsNothing) {
  FileRecord old_copy = listed_record("OLD.DAT");
  old_copy.size = 5000;
  old_copy.disk = 2;
  FileRecord duplicate = old_copy;
  duplicate.disk = 1;
  FileTable table = {old_copy, duplicate};
  const int row_before = window_.message_row;
  DiskNumbering numbering{false, {1}, 0, 1};
  // No answers: a prompt would meet the end of the input and end the run.
  ASSERT_FALSE(fill(table, numbering, {}).has_value());
  // The 0 comes from assign_and_copy itself, since last_disk_ starts at -1: the call returned
  // without reaching a disk.
  EXPECT_EQ(last_disk_, 0);
  EXPECT_EQ(moved_.files, 0);
  EXPECT_EQ(window_.message_row, row_before);
  EXPECT_EQ(table[1].size, 0);  // the later record of the name is dropped, and never copied
}

/// Disks of one size that take every copy, counting how often their free space is measured.
class CountingDisks : public FillingDisks {
 public:
  std::uint32_t free_space(int /*disk*/) override {
    ++measured;
    return disk_bytes - taken;
  }
  void insert(int /*disk*/) override { taken = 0; }
  void prepare(int /*disk*/) override {}
  CopyOutcome copy(FileRecord& record, int /*disk*/) override {
    taken += static_cast<std::uint32_t>(record.size);
    return CopyOutcome::copied;
  }

  int measured = 0;
  std::uint32_t taken = 0;
};

TEST_F(Filling, RecordsThatHaveTheirDiskAreSkippedWithoutMeasuring) {
  // One new file, then an update's 200 entries already on their disks, all smaller.
  FileTable table = {source_file("NEW.DAT", 100 * kilobytes)};
  for (int i = 0; i < 200; ++i) {
    FileRecord kept = listed_record("KEPT" + std::to_string(i) + ".DAT");
    kept.size = 1000;
    kept.disk = 1;
    table.push_back(kept);
  }
  CountingDisks disks;
  DiskNumbering numbering{false, {1}, 0, 1};
  ASSERT_EQ(fill_disks(table, numbering, moved_, window_, disks), 1);
  EXPECT_EQ(moved_.files, 1);
  // Once for the decision, once more after the disk's directory is made; none per entry.
  EXPECT_EQ(disks.measured, 2);
}

TEST_F(Filling, NoFreeSpaceIsMeasuredBeforeTheFirstDisk) {
  // The drive is empty, yet nothing is asked: disk 0 has no free space.
  DiskChanger changer(disks_, {});
  EXPECT_EQ(measure_free_space(run_, 0), 0u);
  EXPECT_TRUE(changer.finish().empty());
}

TEST_F(Filling, MeasuresTheDiskInTheDrive) {
  disks_.insert(1);
  EXPECT_EQ(measure_free_space(run_, 1), disk_bytes);
  // Space is taken in whole 512-byte clusters.
  pty::write_sized_file(disks_.disk(1) + "/F.DAT", 1000);
  dos::after_key_wait();
  EXPECT_EQ(measure_free_space(run_, 1), disk_bytes - 1024);
}

TEST_F(Filling, ADriveWithNoDiskIsReportedUntilOneIsInserted) {
  DiskChanger changer(disks_, {{0, 'x'}, {1, 'x'}});
  const auto end = ending_of([&] { EXPECT_EQ(measure_free_space(run_, 1), disk_bytes); });
  const std::vector<std::string> prompts = changer.finish();
  ASSERT_FALSE(end.has_value()) << end->text;
  ASSERT_EQ(prompts.size(), 2u);
  for (const std::string& prompt : prompts) {
    EXPECT_NE(prompt.find("Drive A: is not ready"), std::string::npos) << prompt;
    EXPECT_NE(prompt.find("Press <ESCAPE> to end, or"), std::string::npos) << prompt;
  }
}

TEST_F(Filling, EscapeAtTheNotReadyPromptEndsTheRun) {
  FileTable table = {source_file("A.DAT", 100)};
  DiskNumbering numbering;
  // Disk 1 is asked for, but the drive stays empty.
  const auto end = fill(table, numbering, {{0, 'x'}, {0, escape}});
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->kind, dos::ProgramEnd::Kind::closing_message);
  EXPECT_EQ(end->text, "/DSPAN: User invoked abort");
  // Two different prompts: the request for disk 1, answered without inserting it, and then the
  // not-ready report that Escape answers.
  ASSERT_EQ(prompts_.size(), 2u);
  EXPECT_TRUE(asks_for(prompts_[0], 1));
  EXPECT_NE(prompts_[1].find("Drive A: is not ready"), std::string::npos);
  EXPECT_EQ(moved_.files, 0);
}

}  // namespace
