/*
 * Pins down the 80-byte file record: where its fields lie, how its name field is filled and how
 * names are read back. A name is stored in two ways, ended by a NUL when gathered from a path and
 * padded with blanks when listed, and significant_name has to read both. The tests build records
 * through gathered_record and listed_record, then look at the raw field or at the name read from
 * it. The last tests cover the blank rules for comparing and trimming names.
 */
#include "table/file_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(FileRecordTest, StoresItsFieldsLittleEndianAtTheirOffsets) {
  FileRecord record = listed_record("A.TXT");
  // Each byte has a value of its own, so a swapped byte or a field at the wrong offset shows up at
  // once.
  record.month = 0x0102;
  record.day = 0x0304;
  record.year = 0x0506;
  record.hour = 0x0708;
  record.minute = 0x090A;
  record.size = 0x0B0C0D0E;
  // In two's complement -2 is 0xFFFE, so 0xFE is expected at offset 78 and 0xFF at 79. This pins
  // the field as signed 16 bits.
  record.disk = -2;
  unsigned char bytes[80];
  std::memcpy(bytes, &record, sizeof bytes);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), "A.TXT");
  EXPECT_EQ(bytes[63], ' ');
  const struct {
    std::size_t offset;
    unsigned char low, high;
  } fields[] = {{64, 0x02, 0x01}, {66, 0x04, 0x03}, {68, 0x06, 0x05},
                {70, 0x08, 0x07}, {72, 0x0A, 0x09}, {78, 0xFE, 0xFF}};
  for (const auto& field : fields) {
    EXPECT_EQ(bytes[field.offset], field.low) << field.offset;
    EXPECT_EQ(bytes[field.offset + 1], field.high) << field.offset;
  }
  // The size takes four bytes from offset 74: 0x0E, 0x0D, 0x0C, 0x0B. Its lowest and highest byte
  // are enough to show the order and the width.
  EXPECT_EQ(bytes[74], 0x0E);
  EXPECT_EQ(bytes[77], 0x0B);
}

TEST(FileRecordTest, GatheredRecordEndsThePathWithANul) {
  const FileRecord record = gathered_record("C:\\TEMP\\README.TXT");
  // The path has 18 characters and the NUL is the 19th. The length is given explicitly because a
  // string built from the literal alone would stop before the NUL.
  EXPECT_EQ(std::string(record.name.data(), 19), std::string("C:\\TEMP\\README.TXT\0", 19));
  EXPECT_EQ(record.size, 0);
  EXPECT_EQ(record.disk, 0);

  // The longest path that fits in the field leaves its last byte, 63, for the NUL.
  const std::string longest(max_field_path, 'X');
  const FileRecord full = gathered_record(longest);
  EXPECT_EQ(full.name[63], '\0');
  EXPECT_EQ(significant_name(full), longest);
}

TEST(FileRecordTest, GatheredRecordHoldsAPathOfAnyLength) {
  // Paths past the field, each kept whole and told apart, however the records move.
  std::vector<std::string> paths;
  for (const std::size_t length : {64u, 65u, 300u, 4000u})
    paths.push_back("C:\\" + std::string(length - 9, 'D') + "\\" + std::to_string(length) + ".T");
  std::vector<FileRecord> records;
  for (const std::string& path : paths)
    records.push_back(gathered_record(path));
  // Records and paths are swapped alike, so each record must carry its long path along when it
  // moves.
  std::swap(records.front(), records.back());
  std::swap(paths.front(), paths.back());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(significant_name(records[i]), paths[i]);
  }
  // A blank record, all zeros, names no path at all.
  EXPECT_EQ(significant_name(FileRecord{}), "");
}

TEST(FileRecordTest, ListedRecordIsBlankPaddedWithoutNul) {
  const FileRecord record = listed_record("README.TXT");
  const std::string name(record.name.data(), record.name.size());
  // 10 characters and 54 blanks fill the 64 bytes of the field.
  EXPECT_EQ(name, "README.TXT" + std::string(54, ' '));
  EXPECT_EQ(name.find('\0'), std::string::npos);
}

TEST(FileRecordTest, SignificantNameStopsAtNulOrDropsTrailingBlanks) {
  const struct {
    FileRecord record;
    std::string_view expected;
  } cases[] = {
      {gathered_record("c:\\temp\\README.TXT"), "c:\\temp\\README.TXT"},
      // Blanks before the NUL belong to a gathered name.
      {gathered_record("A.TXT  "), "A.TXT  "},
      {gathered_record(""), ""},
      {listed_record("README.TXT"), "README.TXT"},
      {listed_record("A B"), "A B"},
      {listed_record(""), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(significant_name(c.record), c.expected) << c.expected;
}

TEST(FileRecordTest, SignificantNameOfAFullListedNameIsAllOfIt) {
  // A name of 64 characters leaves neither a NUL nor a blank to stop at, so reading must end at
  // the field's edge.
  const std::string full(64, 'Z');
  EXPECT_EQ(significant_name(listed_record(full)), full);
}

// Only blanks at the end are ignored. Letter case, a leading blank and any further character make
// two names different, whichever of the two is the longer.
TEST(FileRecordTest, SameSignificantNamePadsTheShorterWithBlanks) {
  const struct {
    std::string_view a, b;
    bool same;
  } cases[] = {
      {"README.TXT", "README.TXT", true},
      {"README.TXT", "README.TXT   ", true},
      {"README.TXT   ", "README.TXT", true},
      {"", "   ", true},
      {"", "", true},
      {"README.TXT", "readme.txt", false},
      {"README.TXT", "README.TX", false},
      {"README.TXT", "README.TXTX", false},
      {"A", " A", false},
      {"A B", "A", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(same_significant_name(c.a, c.b), c.same) << '"' << c.a << "\" \"" << c.b << '"';
}

}  // namespace

namespace {

// A tab is not a blank here and stays, even at the very start.
TEST(BlankTrimming, CutsOnlyBlanksAtTheEnds) {
  const struct {
    std::string_view text, trailing_cut, both_cut;
  } cases[] = {
      {"", "", ""},
      {"    ", "", ""},
      {"A.TXT", "A.TXT", "A.TXT"},
      {"  A B.C  ", "  A B.C", "A B.C"},
      {"\tX ", "\tX", "\tX"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(without_trailing_blanks(c.text), c.trailing_cut) << '"' << c.text << '"';
    EXPECT_EQ(without_surrounding_blanks(c.text), c.both_cut) << '"' << c.text << '"';
  }
}

}  // namespace
