#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fill/copy.h"
#include "fill/fill_fixture.h"
#include "pty/test_support.h"
#include "table/record_builder.h"

namespace {

using test_support::ending_of;

/// A source drive C and a destination drive A, each a directory of its own.
class CopyOneFile : public testing::Test {
 protected:
  CopyOneFile()
      : source_drive_("DSPAN_DRIVE_C", dir_ / "source"),
        disk_drive_("DSPAN_DRIVE_A", dir_ / "disk") {
    pty::write_file(dir_ / "source/.keep", "");
    pty::write_file(dir_ / "disk/.keep", "");
    window_open(run_.window, "DSPAN");
  }

  std::string source(const std::string& relative) const { return dir_ / ("source/" + relative); }
  std::string disk(const std::string& relative) const { return dir_ / ("disk/" + relative); }

  /// The record gathering makes of a source file: its DOS path, size and minute (the minute
  /// the file on drive C has, when there is one).
  FileRecord record_of(const std::string& dos_path, std::int32_t size) const {
    std::string relative = dos_path.substr(3);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (!pty::file_exists(source(relative)))
      return record_builder::gathered(dos_path, {.size = size});
    const pty::LocalTime when = pty::mtime(source(relative));
    return record_builder::gathered(dos_path, {.year = when.year,
                                               .month = when.month,
                                               .day = when.day,
                                               .hour = when.hour,
                                               .minute = when.minute,
                                               .size = size});
  }

  CopyOutcome copy(FileRecord& record, const std::string& destination, std::size_t buffer_size) {
    std::vector<std::byte> buffer(buffer_size);
    run_.destination = destination;
    return copy_one_file(record, run_, buffer);
  }
  CopyOutcome copy(FileRecord&& record, const std::string& destination, std::size_t buffer_size) {
    return copy(record, destination, buffer_size);
  }

  pty::TempDir dir_;
  fill_test::ScopedVariable source_drive_;
  fill_test::ScopedVariable disk_drive_;
  RunContext run_;
};

// The mask keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file
// type.
mode_t mode_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

struct WholeCopy {
  std::int32_t size;
  std::size_t buffer;
};

TEST_F(CopyOneFile, CopiesEveryByteThroughAnyBuffer) {
  // One pass, a pass and one byte, several passes of several pieces, a byte at a time.
  const WholeCopy cases[] = {{30720, 30720}, {30721, 30720}, {250000, 100000}, {7, 1}};
  for (const WholeCopy& c : cases) {
    pty::write_sized_file(source("DATA.BIN"), static_cast<std::size_t>(c.size), c.buffer);
    copy(record_of("C:\\DATA.BIN", c.size), "A:", c.buffer);
    // The cases share one name, so a copy replaces the one before it. The last goes from 250000
    // bytes down to 7, where an old tail left behind would show.
    EXPECT_EQ(pty::read_file(disk("DATA.BIN")), pty::read_file(source("DATA.BIN")))
        << c.size << " through " << c.buffer;
  }
}

TEST_F(CopyOneFile, StampsTheCopyWithTheRecordedMinute) {
  pty::write_file(source("SUB/A.TXT"), "hello");
  pty::set_mtime(source("SUB/A.TXT"), {2001, 2, 3, 4, 5, 6});
  copy(record_of("C:\\SUB\\A.TXT", 5), "A:", 4096);
  const pty::LocalTime stamped = pty::mtime(disk("A.TXT"));
  EXPECT_EQ(stamped.year, 2001);
  EXPECT_EQ(stamped.month, 2);
  EXPECT_EQ(stamped.day, 3);
  EXPECT_EQ(stamped.hour, 4);
  EXPECT_EQ(stamped.minute, 5);
  EXPECT_EQ(stamped.second, 0);
}

// The source's own directories are dropped: of C:\DEEP\DOWN\B.DOC just B.DOC is joined to the
// destination.
TEST_F(CopyOneFile, PutsTheCopyInTheDestinationDirectory) {
  pty::write_file(source("DEEP/DOWN/B.DOC"), "document");
  pty::write_file(disk("SAVE/.keep"), "");
  copy(record_of("C:\\DEEP\\DOWN\\B.DOC", 8), "A:\\SAVE", 4096);
  EXPECT_EQ(pty::read_file(disk("SAVE/B.DOC")), "document");
  EXPECT_FALSE(pty::file_exists(disk("B.DOC")));
}

// The old copy is longer than the new one, so writing over it without cutting it would leave old
// text after "new".
TEST_F(CopyOneFile, ReplacesACopyOfTheSameName) {
  pty::write_file(source("C.TXT"), "new");
  pty::write_file(disk("C.TXT"), "the old and longer copy");
  copy(record_of("C:\\C.TXT", 3), "A:", 4096);
  EXPECT_EQ(pty::read_file(disk("C.TXT")), "new");
}

struct KeptMode {
  const char* name;
  mode_t mode;
};

// Opening the target for writing would empty the source here, since both are one file. Through
// drive B the two DOS paths differ, so comparing drive letters would not notice it.
TEST_F(CopyOneFile, ADestinationThatIsTheSourcesOwnDirectoryLeavesTheSourceWhole) {
  // The same directory named as itself, and through a second drive letter.
  fill_test::ScopedVariable alias("DSPAN_DRIVE_B", dir_ / "source");
  for (const std::string destination : {"C:", "B:\\"}) {
    pty::write_sized_file(source("DATA.BIN"), 70000, 3);
    const std::string before = pty::read_file(source("DATA.BIN"));
    copy(record_of("C:\\DATA.BIN", 70000), destination.substr(0, 2), 30720);
    EXPECT_EQ(pty::read_file(source("DATA.BIN")), before) << destination;
  }
}

// 0444 and 0400 lack the owner's write bit, two names start with a dot, and 0640 and 0604 are
// modes that a plain default would not reproduce. The mode has to come back bit for bit.
TEST_F(CopyOneFile, GivesTheSourceItsModeBackExactly) {
  const KeptMode cases[] = {
      {"RO.TXT", 0444}, {".HIDDEN", 0640}, {"PLAIN.TXT", 0604}, {".HIDRO", 0400}};
  for (const KeptMode& c : cases) {
    pty::write_file(source(c.name), "content");
    ASSERT_EQ(chmod(source(c.name).c_str(), c.mode), 0);
    copy(record_of(std::string("C:\\") + c.name, 7), "A:", 4096);
    EXPECT_EQ(mode_of(source(c.name)), c.mode) << c.name;
    EXPECT_EQ(pty::read_file(disk(c.name)), "content") << c.name;
    // The copy is a file like any new one, not read-only.
    EXPECT_NE(mode_of(disk(c.name)) & S_IWUSR, 0u) << c.name;
  }
}

TEST_F(CopyOneFile, AMissingSourceEndsTheRunWithAReport) {
  const auto end = ending_of([&] { copy(record_of("C:\\GONE.TXT", 10), "A:", 4096); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->kind, dos::ProgramEnd::Kind::error_report);
  EXPECT_EQ(end->status, 1);
  EXPECT_NE(end->text.find("C:\\GONE.TXT"), std::string::npos) << end->text;
  EXPECT_FALSE(pty::file_exists(disk("GONE.TXT")));
}

TEST_F(CopyOneFile, ASourceNoLongerAsItsRecordGivesTheRecordWhatItIsAndWritesNothing) {
  struct Case {
    const char* what;
    std::int32_t gathered;  ///< the size in the record
    std::size_t now;        ///< the size of the source
    pty::LocalTime dated;   ///< the source's date
  };
  const Case cases[] = {{"cut", 9000, 5000, {1992, 8, 27, 9, 5, 33}},
                        {"grown", 4, 10, {1992, 8, 27, 9, 5, 33}},
                        {"dated anew", 10, 10, {2003, 4, 5, 6, 7, 8}}};
  for (const Case& c : cases) {
    pty::write_sized_file(source("FILE.BIN"), c.now);
    pty::set_mtime(source("FILE.BIN"), {1992, 8, 27, 9, 5, 33});
    FileRecord record = record_of("C:\\FILE.BIN", c.gathered);
    pty::set_mtime(source("FILE.BIN"), c.dated);
    ASSERT_EQ(chmod(source("FILE.BIN").c_str(), 0444), 0);
    EXPECT_EQ(copy(record, "A:", 4096), CopyOutcome::source_changed) << c.what;
    EXPECT_EQ(record.size, static_cast<std::int32_t>(c.now)) << c.what;
    EXPECT_EQ(record.year, c.dated.year) << c.what;
    EXPECT_EQ(record.month, c.dated.month) << c.what;
    EXPECT_EQ(record.day, c.dated.day) << c.what;
    EXPECT_EQ(record.hour, c.dated.hour) << c.what;
    EXPECT_EQ(record.minute, c.dated.minute) << c.what;
    EXPECT_EQ(mode_of(source("FILE.BIN")), 0444u) << c.what;
    EXPECT_EQ(pty::list_dir(dir_ / "disk"), std::vector<std::string>{".keep"}) << c.what;
    // Taken as it now is, the source is copied whole.
    EXPECT_EQ(copy(record, "A:", 4096), CopyOutcome::copied) << c.what;
    EXPECT_EQ(pty::read_file(disk("FILE.BIN")), pty::read_file(source("FILE.BIN"))) << c.what;
    ASSERT_EQ(chmod(source("FILE.BIN").c_str(), 0644), 0);
    ::unlink(disk("FILE.BIN").c_str());
  }
}

TEST_F(CopyOneFile, ASourceEmptiedSinceGatheringFailsItsCopy) {
  // An index line of size 0 is no file: the copy cannot be what the index would list.
  pty::write_file(source("GONE.TXT"), "");
  test_support::CapturedFd output(STDOUT_FILENO);
  const auto end = ending_of([&] { copy(record_of("C:\\GONE.TXT", 10), "A:", 4096); });
  const std::string written = output.text();
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->kind, dos::ProgramEnd::Kind::closing_message);
  EXPECT_EQ(end->text, "/DSPAN: Aborted!");
  EXPECT_EQ(written, "C:\\GONE.TXT FAILURE! System fault assumed\r\n");
  EXPECT_EQ(pty::list_dir(dir_ / "disk"), std::vector<std::string>{".keep"});
}

struct FailedTarget {
  const char* title;
  const char* disk_size;  ///< nullptr: the host's own space
  const char* destination;
};

// 20000 bytes can't fit on a 4 KB disk, and in the second case the target can't be created at all.
// Both must end in the same way.
TEST_F(CopyOneFile, ACopyThatFailsTheCheckStopsTheRunAndIsRemoved) {
  const FailedTarget cases[] = {
      {"a full disk", "4K", "A:"},
      {"a destination directory that is not there", nullptr, "A:\\NOWHERE"},
  };
  for (const FailedTarget& c : cases) {
    pty::write_sized_file(source("BIG.BIN"), 20000);
    ASSERT_EQ(chmod(source("BIG.BIN").c_str(), 0444), 0);
    // Set for the cases that give a size and gone at the end of the loop pass, so the limit
    // doesn't reach the next case.
    std::optional<fill_test::ScopedVariable> size;
    if (c.disk_size != nullptr)
      size.emplace("DSPAN_DRIVE_A_SIZE", c.disk_size);
    test_support::CapturedFd output(STDOUT_FILENO);
    const auto end = ending_of([&] { copy(record_of("C:\\BIG.BIN", 20000), c.destination, 8192); });
    // The failure line goes to standard output, while the closing message is in the ProgramEnd.
    // The text is taken before an assertion could print into it.
    const std::string written = output.text();
    ASSERT_TRUE(end.has_value()) << c.title;
    EXPECT_EQ(end->kind, dos::ProgramEnd::Kind::closing_message) << c.title;
    EXPECT_EQ(end->text, "/DSPAN: Aborted!") << c.title;
    EXPECT_EQ(written, "C:\\BIG.BIN FAILURE! System fault assumed\r\n") << c.title;
    // Listing the whole directory also catches a partial copy left under some other name.
    EXPECT_EQ(pty::list_dir(dir_ / "disk"), std::vector<std::string>{".keep"}) << c.title;
    EXPECT_EQ(mode_of(source("BIG.BIN")), 0444u) << c.title;
    // Without the write bit back, the next case could not write BIG.BIN again.
    ASSERT_EQ(chmod(source("BIG.BIN").c_str(), 0644), 0);
  }
}

}  // namespace
