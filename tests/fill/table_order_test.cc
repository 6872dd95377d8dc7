#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fill/table_order.h"

namespace {

/// How a test names a record: a gathered path ended by a NUL, or an index name blank-padded.
struct NamedSize {
  std::string name;
  bool gathered;
  std::int32_t size;
};

FileTable table_of(const std::vector<NamedSize>& entries) {
  FileTable table;
  std::int16_t disk = 1;
  for (const NamedSize& entry : entries) {
    // The two makers end the same name with different bytes, which the mixed duplicate cases rely
    // on.
    FileRecord record = entry.gathered ? gathered_record(entry.name) : listed_record(entry.name);
    record.size = entry.size;
    record.disk = disk++;  // tells the records apart
    record.year = 1992;
    record.month = 3;
    record.day = 27;
    table.push_back(record);
  }
  return table;
}

std::vector<std::int32_t> sizes_of(const FileTable& table) {
  std::vector<std::int32_t> sizes;
  for (const FileRecord& record : table)
    sizes.push_back(record.size);
  return sizes;
}

struct DuplicateCase {
  const char* title;
  std::vector<NamedSize> table;
  std::vector<std::int32_t> sizes_after;
};

class DuplicatePass : public testing::TestWithParam<DuplicateCase> {};

TEST_P(DuplicatePass, KeepsTheEarlierRecordOfEachName) {
  FileTable table = table_of(GetParam().table);
  const FileTable before = table;
  drop_duplicates(table);
  EXPECT_EQ(sizes_of(table), GetParam().sizes_after);
  // Stops here if the number of records changed, since the loop below indexes both tables with the
  // same i.
  ASSERT_EQ(table.size(), before.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Dropping touches the size alone.
    FileRecord expected = before[i];
    // Takes over the new size, already checked above, so that the byte comparison fails on a
    // change to anything else.
    expected.size = table[i].size;
    EXPECT_EQ(std::memcmp(&expected, &table[i], sizeof(FileRecord)), 0) << "record " << i;
  }
}

// A size of 0 in the result means dropped. In "a dropped entry drops nothing" the first A.TXT is 0
// from the start and is passed over, so the second keeps its 5 and makes the third go: 0, 5, 6
// becomes 0, 5, 0. Upper and lower case count as different names.
INSTANTIATE_TEST_SUITE_P(
    Tables, DuplicatePass,
    testing::Values(
        DuplicateCase{"twice", {{"C:\\X\\A.TXT", true, 5}, {"C:\\X\\A.TXT", true, 5}}, {5, 0}},
        DuplicateCase{"three times among others",
                      {{"A.TXT", true, 9},
                       {"B.TXT", true, 4},
                       {"A.TXT", true, 9},
                       {"B.TXT", true, 4},
                       {"A.TXT", true, 9}},
                      {9, 4, 0, 0, 0}},
        DuplicateCase{"written differently stays twice",
                      {{"C:\\X\\A.TXT", true, 5}, {"c:\\x\\A.TXT", true, 5}},
                      {5, 5}},
        DuplicateCase{"blank-padded against NUL-ended",
                      {{"README.TXT", false, 7}, {"README.TXT", true, 7}},
                      {7, 0}},
        DuplicateCase{"blanks before the NUL count as padding",
                      {{"README.TXT  ", true, 7}, {"README.TXT", false, 3}},
                      {7, 0}},
        DuplicateCase{"a longer name is another name",
                      {{"A.TX", true, 2}, {"A.TXT", true, 2}, {"A.TXT X", false, 2}},
                      {2, 2, 2}},
        DuplicateCase{"a dropped entry drops nothing",
                      {{"A.TXT", true, 0}, {"A.TXT", true, 5}, {"A.TXT", true, 6}},
                      {0, 5, 0}},
        DuplicateCase{"the size does not matter", {{"A", true, 1}, {"A", true, 99}}, {1, 0}},
        DuplicateCase{"empty table", {}, {}}),
    [](const testing::TestParamInfo<DuplicateCase>& param_info) {
      std::string name;
      // GoogleTest wants names of letters, digits and underscores, unique within the suite, so two
      // titles that differ only in punctuation would clash.
      for (const char c : std::string(param_info.param.title))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

/// The exchange sort exactly as the order is defined: the reference for the fast one.
void reference_exchange_sort(FileTable& table) {
  // Written as i + 1 < size() because size() - 1 would wrap around on an empty table. A swap
  // carries the smaller record to place j, past equal ones in between, so ties can change their
  // order.
  for (std::size_t i = 0; i + 1 < table.size(); ++i)
    for (std::size_t j = i + 1; j < table.size(); ++j)
      if (table[i].size < table[j].size)
        std::swap(table[i], table[j]);
}

FileTable table_of_sizes(const std::vector<std::int32_t>& sizes) {
  FileTable table;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    FileRecord record = gathered_record("R" + std::to_string(i));
    record.size = sizes[i];
    // The starting position is the record's identity. It has to fit 16 bits, so tables must stay
    // at 32768 records or fewer.
    record.disk = static_cast<std::int16_t>(i);
    table.push_back(record);
  }
  return table;
}

std::vector<int> identities(const FileTable& table) {
  std::vector<int> disks;
  for (const FileRecord& record : table)
    disks.push_back(record.disk);
  return disks;
}

TEST(SizeOrder, TiesComeOutAsTheExchangeSortLeavesThem) {
  // Record 0 swaps places with the 7 and so lands behind record 1, giving 2, 1, 0. A stable sort
  // would give 2, 0, 1 and fail here.
  FileTable table = table_of_sizes({5, 5, 7});
  sort_by_size(table);
  EXPECT_EQ(sizes_of(table), (std::vector<std::int32_t>{7, 5, 5}));
  EXPECT_EQ(identities(table), (std::vector<int>{2, 1, 0}));
}

struct SmallOrder {
  std::vector<std::int32_t> sizes;
  std::vector<int> order;
};

TEST(SizeOrder, SmallTablesWorkedByHand) {
  // For {5, 5, 7, 8} the 7 and then the 8 pass through place 0, leaving records 3, 1, 0, 2. Place
  // 1 then swaps record 1 with the 7, which gives 3, 2, 0, 1.
  const SmallOrder cases[] = {
      {{}, {}},
      {{3}, {0}},
      {{7, 5, 5}, {0, 1, 2}},
      {{5, 7, 5}, {1, 0, 2}},
      {{5, 5, 7, 8}, {3, 2, 0, 1}},
      {{0, 4, 0, 4}, {1, 3, 2, 0}},
      {{-1, 0, 2}, {2, 1, 0}},
  };
  for (const SmallOrder& c : cases) {
    FileTable table = table_of_sizes(c.sizes);
    sort_by_size(table);
    EXPECT_EQ(identities(table), c.order) << "table of " << c.sizes.size();
  }
}

struct RandomTables {
  std::size_t tables;
  std::size_t most_records;
  std::int32_t smallest;
  std::int32_t largest;
};

TEST(SizeOrder, MatchesTheExchangeSortOnRandomTables) {
  // Few distinct sizes make many ties, which is where orders differ.
  const RandomTables kinds[] = {
      {400, 12, 0, 2},  {300, 60, 0, 3},        {200, 200, 0, 8}, {40, 1500, 0, 40},
      {40, 800, -3, 3}, {20, 2000, 0, 1000000}, {10, 3000, 0, 1},
  };
  // The fixed seed makes a failing table come up again on the next run with the same standard
  // library.
  std::mt19937 random(20240601);
  for (const RandomTables& kind : kinds) {
    for (std::size_t t = 0; t < kind.tables; ++t) {
      // The remainder runs from 0 to most_records inclusive, so empty tables are possible too.
      const std::size_t count = random() % (kind.most_records + 1);
      std::uniform_int_distribution<std::int32_t> size(kind.smallest, kind.largest);
      std::vector<std::int32_t> sizes(count);
      for (std::int32_t& s : sizes)
        s = size(random);
      FileTable fast = table_of_sizes(sizes);
      FileTable reference = fast;
      sort_by_size(fast);
      reference_exchange_sort(reference);
      // Identities are compared because the sizes alone would look right under a wrong order of
      // ties.
      ASSERT_EQ(identities(fast), identities(reference))
          << count << " records of " << kind.smallest << " to " << kind.largest;
    }
  }
}

TEST(SizeOrder, MatchesTheExchangeSortOnRunsAndStairs) {
  // Rising runs are the exchange sort's worst case and move ties the most.
  std::vector<std::vector<std::int32_t>> shapes;
  // Rising has no ties, stairs has seven equal sizes to a step, and alternating begins 1, 1, 1, 3,
  // 1, 0, with its ties spread over the whole table.
  std::vector<std::int32_t> rising, stairs, alternating;
  for (std::int32_t i = 0; i < 2000; ++i) {
    rising.push_back(i);
    stairs.push_back(i / 7);
    alternating.push_back(i % 2 == 0 ? 1 : i % 5);
  }
  shapes.push_back(rising);
  shapes.push_back(stairs);
  shapes.push_back(alternating);
  for (const std::vector<std::int32_t>& sizes : shapes) {
    FileTable fast = table_of_sizes(sizes);
    FileTable reference = fast;
    sort_by_size(fast);
    reference_exchange_sort(reference);
    EXPECT_EQ(identities(fast), identities(reference));
  }
}

TEST(SizeOrder, KeepsEveryFieldOfEveryRecord) {
  // The 9 swaps with the first 3, so the records come out as 1, 0, 2. Comparing whole records
  // shows that name, date and disk travel with the size.
  FileTable table = table_of({{"C:\\A.TXT", true, 3}, {"B.TXT", false, 9}, {"C.TXT", true, 3}});
  const FileTable before = table;
  sort_by_size(table);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(std::memcmp(&table[0], &before[1], sizeof(FileRecord)), 0);
  EXPECT_EQ(std::memcmp(&table[1], &before[0], sizeof(FileRecord)), 0);
  EXPECT_EQ(std::memcmp(&table[2], &before[2], sizeof(FileRecord)), 0);
}

}  // namespace

TEST(SizeOrder, ARecordWhoseSizeChangedMovesToItsPlaceAlone) {
  struct Case {
    const char* what;
    std::size_t position;
    std::int32_t new_size;
    std::vector<std::int32_t> sizes;  ///< after the move
    std::vector<int> disks;           ///< which records stand where after the move
    std::size_t now_at;
  };
  // Sizes 9, 7, 7, 5, 3 and a dropped entry (0), on disks 1 to 6.
  const Case cases[] = {
      {"grown past larger ones", 3, 8, {9, 8, 7, 7, 3, 0}, {1, 4, 2, 3, 5, 6}, 1},
      {"grown to the largest", 4, 20, {20, 9, 7, 7, 5, 0}, {5, 1, 2, 3, 4, 6}, 0},
      {"grown to a tie, behind it", 3, 7, {9, 7, 7, 7, 3, 0}, {1, 2, 3, 4, 5, 6}, 3},
      {"cut past smaller ones", 1, 4, {9, 7, 5, 4, 3, 0}, {1, 3, 4, 2, 5, 6}, 3},
      {"cut to the smallest, before the dropped entry",
       0,
       1,
       {7, 7, 5, 3, 1, 0},
       {2, 3, 4, 5, 1, 6},
       4},
      {"the same size stays", 2, 7, {9, 7, 7, 5, 3, 0}, {1, 2, 3, 4, 5, 6}, 2},
  };
  for (const Case& c : cases) {
    FileTable table = table_of({{"C:\\A", true, 9},
                                {"C:\\B", true, 7},
                                {"C:\\C", true, 7},
                                {"C:\\D", true, 5},
                                {"C:\\E", true, 3},
                                {"C:\\F", true, 0}});
    table[c.position].size = c.new_size;
    EXPECT_EQ(move_to_its_place(table, c.position), c.now_at) << c.what;
    EXPECT_EQ(sizes_of(table), c.sizes) << c.what;
    std::vector<int> disks;
    for (const FileRecord& record : table)
      disks.push_back(record.disk);
    EXPECT_EQ(disks, c.disks) << c.what;
  }
}
