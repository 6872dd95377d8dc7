#include "table/file_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dos/program_end.h"

namespace {

/// The end `run` makes of the program; fails the test when it returns instead.
dos::ProgramEnd end_of(const std::function<void()>& run) {
  try {
    run();
  } catch (const dos::ProgramEnd& end) {
    return end;
  }
  ADD_FAILURE() << "the run went on";
  return {dos::ProgramEnd::Kind::plain_exit, "", -1};
}

void expect_error_report(const dos::ProgramEnd& end) {
  EXPECT_EQ(end.kind, dos::ProgramEnd::Kind::error_report);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.text.rfind("dspan: ", 0), 0u) << end.text;
}

FileRecord numbered(int number) {
  FileRecord record = gathered_record("FILE" + std::to_string(number));
  record.size = number;
  return record;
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
  EXPECT_EQ(scratch.count(), 0u);
}

TEST(FileTableTest, ScratchFileStopsBeforeTheCountWouldOverflow) {
  ScratchFile scratch;
  for (std::size_t number = 1; number <= max_records; ++number)
    scratch.append(numbered(1));
  EXPECT_EQ(scratch.count(), 32767u);
  expect_error_report(end_of([&] { scratch.append(numbered(1)); }));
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
  EXPECT_EQ(create_table(max_records).size(), max_records);
  expect_error_report(end_of([] { create_table(max_records + 1); }));
}

}  // namespace
