/*
 * Checks how one directory entry and a disk number become a log entry: listed with an index line,
 * left out with a reason and a report, or skipped. The entries are built in memory, so no disk or
 * screen is involved. A table covers the choice of kind, and the other tests fix the exact text of
 * the lines.
 */
#include "logmode/log_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dos/disk/dates.h"
#include "dos/disk/find.h"
#include "table/index_file.h"

namespace {

// The date and time are the same for each entry, so expected lines can be written out in full. The
// 58 seconds would show up if a line kept them.
dos::FindRecord found(std::string name, std::uint32_t size, std::uint8_t attribute = 0x20) {
  dos::FindRecord record;
  record.name = std::move(name);
  record.size = size;
  record.attribute = attribute;
  record.date = dos::pack_date(1992, 12, 1);
  record.time = dos::pack_time(23, 59, 58);
  return record;
}

struct KindCase {
  std::string_view name;
  std::uint32_t size;
  std::uint8_t attribute;
  LogEntry::Kind kind;
};

// Skipped entries are directories, volume labels and the index itself; left-out ones are files the
// index does not take. The index name is matched exactly: DSPAN.$$$ is skipped, while dspan.$$$ is
// a file left out because its name collides with the index's.
constexpr KindCase kind_cases[] = {
    {"MAIN.C", 512, dos::attribute::archive, LogEntry::Kind::listed},
    {".HID", 5, dos::attribute::archive | dos::attribute::hidden, LogEntry::Kind::listed},
    {"RO.TXT", 5, dos::attribute::archive | dos::attribute::read_only, LogEntry::Kind::listed},
    {"SYS.BIN", 5, dos::attribute::system, LogEntry::Kind::listed},
    {"EMPTY.TXT", 0, dos::attribute::archive, LogEntry::Kind::left_out},
    {"SUB", 4096, dos::attribute::directory, LogEntry::Kind::skipped},
    {"..", 4096, dos::attribute::directory, LogEntry::Kind::skipped},
    {"LABEL", 10, dos::attribute::volume_label, LogEntry::Kind::skipped},
    {"DSPAN.$$$", 90, dos::attribute::archive, LogEntry::Kind::skipped},
    {"DSPAN.$$X", 90, dos::attribute::archive, LogEntry::Kind::listed},
    {"XDSPAN.$$$", 90, dos::attribute::archive, LogEntry::Kind::listed},
    {"DSPAN", 90, dos::attribute::archive, LogEntry::Kind::listed},
    {"dspan.$$$", 90, dos::attribute::archive, LogEntry::Kind::left_out},
    {"Dspan.$$$", 0, dos::attribute::archive, LogEntry::Kind::left_out},
    {"TOOLONGNAME.TXT", 90, dos::attribute::archive, LogEntry::Kind::left_out},
    {"HUGE.ISO", 100'000'000, dos::attribute::archive, LogEntry::Kind::left_out},
    {"A*.TXT", 90, dos::attribute::archive, LogEntry::Kind::left_out},
};

TEST(LogEntry, WhichEntriesTheIndexGets) {
  for (const KindCase& c : kind_cases) {
    const LogEntry entry = log_entry(found(std::string(c.name), c.size, c.attribute), 3);
    EXPECT_EQ(entry.kind, c.kind) << "name: " << c.name;
    // An index line exists exactly when the entry is listed, so the other two kinds must leave it
    // empty.
    EXPECT_EQ(entry.index_line.empty(), c.kind != LogEntry::Kind::listed) << "name: " << c.name;
  }
}

TEST(LogEntry, DiskBeyondTheThreeColumnFieldIsLeftOut) {
  // 999 is the last number that fits three columns, so the limit is tested from both sides.
  EXPECT_EQ(log_entry(found("LATE.TXT", 1), 999).kind, LogEntry::Kind::listed);
  const LogEntry late = log_entry(found("LATE.TXT", 1), 1000);
  EXPECT_EQ(late.kind, LogEntry::Kind::left_out);
  EXPECT_EQ(late.report, "dspan: left out LATE.TXT on disk 1000: a disk number over 999");
}

TEST(LogEntry, ListedFileGivesItsIndexAndListingLines) {
  const LogEntry entry = log_entry(found("MAIN.C", 512), 12);
  // The texts below mean something only for a listed entry, hence the stop.
  ASSERT_EQ(entry.kind, LogEntry::Kind::listed);
  // The seconds of the directory entry are dropped.
  EXPECT_EQ(entry.index_line, "     MAIN.C   12- 1-1992 23:59      512  12");
  // The line has 43 characters, without a line end.
  EXPECT_EQ(entry.index_line.size(), index_line_length);
  // The window text leaves out the time and has one blank fewer in front, which makes it 36
  // characters wide.
  EXPECT_EQ(entry.window_text, "    MAIN.C   12- 1-1992      512  12");
  EXPECT_TRUE(entry.report.empty());
}

TEST(LogEntry, LeftOutFileIsNamedInWindowAndReport) {
  const struct {
    std::string name;
    std::uint32_t size;
    std::string reason;
  } cases[] = {
      {"TOOLONGNAME.TXT", 90, "a base name over 8 characters"},
      {"EMPTY.TXT", 0, "an empty file"},
      {"dspan.$$$", 90, "the index's own name"},
  };
  for (const auto& c : cases) {
    const LogEntry entry = log_entry(found(c.name, c.size), 2);
    ASSERT_EQ(entry.kind, LogEntry::Kind::left_out) << c.name;
    EXPECT_EQ(entry.reason, c.reason);
    EXPECT_EQ(entry.report, "dspan: left out " + c.name + " on disk 2: " + c.reason);
    // A left-out file has its reason in a field of its own, and the window text stays empty.
    EXPECT_TRUE(entry.window_text.empty());
  }
}

}  // namespace
