/*
 * Checks the disk sort and the message texts of the driver without starting the program. The sort
 * is held against a plain exchange sort kept here as the reference, first on a small hand-worked
 * table and then on random ones, with tables compared by the names of their records in order. The
 * messages come back as one unbroken string, which is cut into rows of 38 characters so that
 * padding and column positions are compared exactly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/disk_order.h"
#include "driver/session_messages.h"
#include "table/file_record.h"
#include "table/file_table.h"
#include "table/record_builder.h"

namespace {

/// The exchange sort by disk written out step by step, the order every faster one must give.
void exchange_sort_by_disk(FileTable& table) {
  // Adding 1 to i, not subtracting it from the unsigned size, keeps an empty table from wrapping
  // to a huge bound.
  for (std::size_t i = 0; i + 1 < table.size(); ++i) {
    for (std::size_t j = i + 1; j < table.size(); ++j) {
      // The comparison is strict, so equal disks are not exchanged directly. Ties can still change
      // order, because a swap throws the record at i back to position j, past others of its disk.
      if (table[j].disk < table[i].disk)
        std::swap(table[i], table[j]);
    }
  }
}

FileRecord record_on(std::int16_t disk, std::string_view name, std::int32_t size = 100) {
  return record_builder::listed(name, {.size = size, .disk = disk});
}

std::vector<std::string> names(const FileTable& table) {
  std::vector<std::string> result;
  for (const FileRecord& record : table)
    result.emplace_back(significant_name(record));
  return result;
}

std::vector<std::string> lines_of(const std::string& message, std::size_t width) {
  std::vector<std::string> lines;
  // substr stops at the end of the message, so an unpadded last row comes out shorter than width.
  // A width of 0 would loop forever on a non-empty message.
  for (std::size_t at = 0; at < message.size(); at += width) {
    lines.push_back(message.substr(at, width));
  }
  return lines;
}

TEST(SortByDisk, KeepsTheExchangeSortsOrderOfTies) {
  // Hand-traced: b moves to the front, then d is exchanged for a, leaving c before a on disk 2.
  FileTable table = {record_on(2, "A"), record_on(1, "B"), record_on(2, "C"), record_on(1, "D")};
  sort_by_disk(table);
  // A stable sort would give B, D, A, C and fail here.
  EXPECT_EQ(names(table), (std::vector<std::string>{"B", "D", "C", "A"}));
}

TEST(SortByDisk, MovesWholeRecords) {
  FileTable table = {record_on(3, "LAST.TXT", 30), record_on(1, "FIRST.TXT", 10),
                     record_on(2, "MID.TXT", 20)};
  table[1].minute = 59;
  sort_by_disk(table);
  EXPECT_EQ(names(table), (std::vector<std::string>{"FIRST.TXT", "MID.TXT", "LAST.TXT"}));
  EXPECT_EQ(table[0].size, 10);
  EXPECT_EQ(table[0].minute, 59);
  EXPECT_EQ(table[2].size, 30);
}

TEST(SortByDisk, GivesTheExchangeSortsOrderOnRandomTables) {
  struct Shape {
    std::size_t records;
    int lowest_disk;
    int highest_disk;
  };
  // Few disks give many ties; negative disks and a wide range test the signed comparison.
  const Shape shapes[] = {{1, 1, 1},   {2, 1, 2},    {7, 0, 2},       {40, 1, 3},
                          {97, -3, 3}, {300, 1, 12}, {500, -900, 900}};
  std::mt19937 random(20260827);
  for (const Shape& shape : shapes) {
    std::uniform_int_distribution<int> disk(shape.lowest_disk, shape.highest_disk);
    for (int round = 0; round < 20; ++round) {
      FileTable table;
      for (std::size_t i = 0; i < shape.records; ++i) {
        // Each name carries its starting position, so records that tie on disk stay
        // distinguishable when only names are compared.
        table.push_back(record_on(static_cast<std::int16_t>(disk(random)), "F" + std::to_string(i),
                                  static_cast<std::int32_t>(i % 3)));
      }
      // Copied before either sort runs, since the order of ties depends on the starting order.
      FileTable expected = table;
      exchange_sort_by_disk(expected);
      sort_by_disk(table);
      ASSERT_EQ(names(table), names(expected)) << shape.records << " records, round " << round;
    }
  }
}

TEST(ClosingSummary, ShowsFourLinesOf38Columns) {
  struct Case {
    MoveCounters moved;
    IndexTotals totals;
    int disks;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{12, 1536000},
       {15, 1700000},
       3,
       {"        12 Files moved this session.  ", "   1536000 bytes.                     ",
        "        15 Total files using          ", "   1700000 bytes on   3 disks."}},
      {{0, 0},
       {2, 45},
       7,
       {"         0 Files moved this session.  ", "         0 bytes.                     ",
        "         2 Total files using          ", "        45 bytes on   7 disks."}},
      // Figures too wide for their columns show as asterisks.
      {{1, 12345678901},
       {32767, 99999999999},
       1000,
       {"         1 Files moved this session.  ", "********** bytes.                     ",
        "     32767 Total files using          ", "********** bytes on *** disks."}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lines_of(closing_summary(c.moved, c.totals, c.disks), 38), c.lines);
  }
}

TEST(UpdateRequest, FillsThreeLinesAndEndsWithTheFourth) {
  // Three full rows and 16 characters make 130 in all; padding after the last row would fail.
  EXPECT_EQ(lines_of(update_request_message(), 38),
            (std::vector<std::string>{
                "UPDATE mode selected                  ", " Please insert last disk of old set.  ",
                " IE: The disk that contains the       ", " DSPAN.$$$ file."}));
}

}  // namespace
