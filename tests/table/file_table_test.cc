/*
 * Fills scratch files with records and turns them into tables, checking order, contents and limits
 * at both ends. A scratch file collects records one by one, and create_table_from_scratch then
 * makes the table and leaves the scratch file empty. No records, or more than max_records, must
 * end in an error report.
 */
#include "table/file_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dos/program_end.h"
#include "pty/test_support.h"
#include "table/record_builder.h"

namespace {

using test_support::end_of;
using test_support::expect_error_report;

// Name and size both carry the number, so a record out of place shows in either.
FileRecord numbered(int number) {
  return record_builder::gathered("FILE" + std::to_string(number), {.size = number});
}

TEST(FileTableTest, TableKeepsTheOrderOfTheScratchFile) {
  ScratchFile scratch;
  for (int number = 1; number <= 5; ++number)
    scratch.append(numbered(number));
  EXPECT_EQ(scratch.count(), 5u);
  const FileTable table = create_table_from_scratch(scratch);
  ASSERT_EQ(table.size(), 5u);
  for (int number = 1; number <= 5; ++number) {
    EXPECT_EQ(significant_name(table[number - 1]), "FILE" + std::to_string(number));
    EXPECT_EQ(table[number - 1].size, number);
  }
  // Creating the table uses up the scratch file.
  EXPECT_EQ(scratch.count(), 0u);
}

TEST(FileTableTest, ScratchFileStopsBeforeTheCountWouldOverflow) {
  ScratchFile scratch;
  for (std::size_t number = 1; number <= max_records; ++number)
    scratch.append(numbered(1));
  // 32767 is the largest value of a signed 16-bit count.
  EXPECT_EQ(scratch.count(), 32767u);
  expect_error_report(end_of([&] { scratch.append(numbered(1)); }));
  // The refused record must not be counted.
  EXPECT_EQ(scratch.count(), 32767u);
}

TEST(FileTableTest, NoRecordIsNoTable) {
  ScratchFile scratch;
  expect_error_report(end_of([&] { create_table_from_scratch(scratch); }));
  expect_error_report(end_of([] { create_table(0); }));
}

TEST(FileTableTest, CreatedTableHoldsBlankRecords) {
  const FileTable table = create_table(3);
  ASSERT_EQ(table.size(), 3u);
  for (const FileRecord& record : table) {
    EXPECT_EQ(significant_name(record), "");
    EXPECT_EQ(record.size, 0);
    EXPECT_EQ(record.disk, 0);
  }
}

TEST(FileTableTest, TableLargerThanTheRecordCountIsRefused) {
  // The limit itself is still allowed; one more is not.
  EXPECT_EQ(create_table(max_records).size(), max_records);
  expect_error_report(end_of([] { create_table(max_records + 1); }));
}

}  // namespace
