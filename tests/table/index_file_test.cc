/*
 * Checks how index lines are formatted and parsed, and how a whole index is written, read back and
 * removed on a temporary drive A. Records go through write_index into lines of 43 characters plus
 * CR LF, and read_old_index turns such lines into records again. The sample main_c_line ties the
 * two directions together: the formatter must produce it, the parser must read it, and damaged
 * input is made by overwriting its columns. Reading and removing are separate steps, so a refused
 * index has to stay on the disk.
 */
#include "table/index_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "dos/program_end.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"
#include "table/record_builder.h"

namespace {

using test_support::end_of;
using test_support::expect_error_report;

// The year stays at the builder's default, 1992, so the time stamp is that of main_c_line. A
// record of MAIN.C with size 512 on disk 12 must come out as exactly that line.
FileRecord record_of(std::string_view path, std::int32_t size, int disk) {
  return record_builder::gathered(
      path, {.month = 12, .day = 1, .hour = 23, .minute = 59, .size = size, .disk = disk});
}

// The MAIN.C example: 512 bytes, 1 December 1992 at 23:59, on disk 12.
const std::string main_c_line =
    " "
    "    MAIN.C  "
    " "
    "12- 1-1992"
    " "
    "23:59"
    " "
    "     512"
    " "
    " 12";

// The base name is set flush right in columns 1 to 8 and the extension flush left in columns 10 to
// 12, so MAIN.C gets four blanks before it and two after. The path up to the last backslash, slash
// or colon is dropped. The last dot splits the name, which makes A.B the base of A.B.C, and longer
// parts are cut to eight and three characters.
TEST(NameFieldTest, PutsTheDotOfTheExtensionInColumnNine) {
  const struct {
    std::string_view name, field;
  } cases[] = {
      {"COMMAND.COM", " COMMAND.COM"},
      {"MAIN.C", "    MAIN.C  "},
      {"A.BC", "       A.BC "},
      {"README", "  README    "},
      {"C:\\TEMP\\AUTOEXEC.BAT", "AUTOEXEC.BAT"},
      {"..\\SRC\\MAIN.C", "    MAIN.C  "},
      {"c:x/y/LIST.DOC", "    LIST.DOC"},
      {"LONGERNAME.TEXT", "LONGERNA.TEX"},
      {"A.B.C", "     A.B.C  "},
      {"", "            "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(name_field(c.name), c.field) << c.name;
}

TEST(IndexLineTest, FormatsTheMainCExample) {
  EXPECT_EQ(main_c_line.size(), index_line_length);
  EXPECT_EQ(format_index_line("MAIN.C", {1992, 12, 1, 23, 59}, 512, 12), main_c_line);
  EXPECT_EQ(format_index_line("C:\\SRC\\MAIN.C", {1992, 12, 1, 23, 59}, 512, 12), main_c_line);
  // The listing line has neither a time nor a leading blank: name 12, date 10, size 8 and disk 3,
  // with three blanks between them, make 36 characters.
  EXPECT_EQ(format_listing_line("MAIN.C", {1992, 12, 1}, 512, 12),
            "    MAIN.C   12- 1-1992      512  12");
}

// A number too wide for its field fills the field with asterisks instead of losing digits. The
// minus sign takes a column too: disk -99 fits in three columns, -100 does not.
TEST(IndexLineTest, NumberColumnsAreBlankFilledOrAsterisks) {
  const struct {
    int hour, minute;
    std::int64_t size;
    int disk;
    std::string_view time, size_and_disk;
  } cases[] = {
      {9, 5, 1, 1, " 9: 5", "       1   1"},
      {5, 0, 99'999'999, 999, " 5: 0", "99999999 999"},
      {0, 0, 100'000'000, 1000, " 0: 0", "******** ***"},
      {10, 30, 123'456'789, -5, "10:30", "********  -5"},
      {-1, 99, -9'999'999, -99, "-1:99", "-9999999 -99"},
      {-10, 100, std::numeric_limits<std::int64_t>::min(), -100, "**:**", "******** ***"},
  };
  for (const auto& c : cases) {
    const std::string line = format_index_line("A", {1993, 1, 2, c.hour, c.minute}, c.size, c.disk);
    ASSERT_EQ(line.size(), index_line_length);
    EXPECT_EQ(line.substr(25, 5), c.time);
    EXPECT_EQ(line.substr(31, 12), c.size_and_disk);
    const std::string listing = format_listing_line("A", {1993, 1, 2}, c.size, c.disk);
    ASSERT_EQ(listing.size(), 36u);
    EXPECT_EQ(listing.substr(24), c.size_and_disk);
  }
}

TEST(ParseIndexLineTest, ReadsTheColumnsWhateverTheSeparators) {
  std::string line = main_c_line;
  const std::string_view separators[] = {"--:", "//.", "xyz", "   "};
  for (std::string_view separator : separators) {
    line[16] = separator[0];
    line[19] = separator[1];
    line[27] = separator[2];
    // The third character also replaces the five single blanks around the fields, so the xyz round
    // puts a z at each. Each round overwrites the same eight offsets and leaves nothing from the
    // round before.
    line[0] = line[13] = line[24] = line[30] = line[39] = separator[2];
    const std::optional<IndexLine> parsed = parse_index_line(line);
    ASSERT_TRUE(parsed) << line;
    EXPECT_EQ(parsed->name, "MAIN.C");
    EXPECT_EQ(parsed->month, 12);
    EXPECT_EQ(parsed->day, 1);
    EXPECT_EQ(parsed->year, 1992);
    EXPECT_EQ(parsed->hour, 23);
    EXPECT_EQ(parsed->minute, 59);
    EXPECT_EQ(parsed->size, 512);
    EXPECT_EQ(parsed->disk, 12);
  }
}

// The parser reads columns and passes on a month of zero or a negative size. read_old_index is
// stricter: in DamagedIndexStopsTheRunAndStaysOnTheDisk it refuses a size of zero and a disk below
// 1.
TEST(ParseIndexLineTest, BlankColumnsReadZeroAndMinusIsKept) {
  std::string line = main_c_line;
  line.replace(14, 2, "  ");  // month
  line.replace(31, 8, "    -512");
  const std::optional<IndexLine> parsed = parse_index_line(line);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->month, 0);
  EXPECT_EQ(parsed->size, -512);
}

// Trailing blanks do not count as zeros: a month field holding 3 and a blank reads 3, not 30.
TEST(ParseIndexLineTest, BlanksAfterTheDigitsAreIgnoredAsBlanksBeforeThem) {
  std::string line = main_c_line;
  line.replace(14, 2, "3 ");        // month
  line.replace(25, 2, "7 ");        // hour
  line.replace(31, 8, "512     ");  // size
  line.replace(40, 3, "-5 ");       // disk
  const std::optional<IndexLine> parsed = parse_index_line(line);
  ASSERT_TRUE(parsed) << line;
  EXPECT_EQ(parsed->month, 3);
  EXPECT_EQ(parsed->hour, 7);
  EXPECT_EQ(parsed->size, 512);
  EXPECT_EQ(parsed->disk, -5);
}

// Each entry overwrites part of a sound line, so a refusal can come only from that damage. A
// number field may hold one run of digits with an optional minus directly before it; a plus sign,
// a blank between digits or a minus standing apart is refused.
TEST(ParseIndexLineTest, RefusesDamagedLines) {
  const struct {
    std::size_t column;  // from 1
    // The entries with a NUL give their length, because a string_view made from a plain literal
    // ends at the first NUL.
    std::string_view text;
  } damage[] = {
      {15, "1a"},
      {18, "+1"},
      {21, "19 2"},
      {26, "2-"},
      {29, " -"},
      {32, "     5x2"},
      {32, "--   512"},
      {32, "  5 12  "},
      {32, "   - 512"},
      {41, " 1."},
      {41, std::string_view("\0 1", 3)},
      {2, "    A\\B.C   "},
      {2, "    A/B.C   "},
      {2, "   C:AB.C   "},
      {2, "     ..     "},
      {2, "      .     "},
      {2, "            "},
      {2, std::string_view("A\0B         ", 12)},
      // Names no listed file can have: a wildcard, a base of nine characters (found by fuzzing).
      {2, "    A*.TXT  "},
      {2, "   ?  README"},
      {2, "ABCDEFGHIJKL"},
  };
  for (const auto& d : damage) {
    std::string line = main_c_line;
    line.replace(d.column - 1, d.text.size(), d.text);
    EXPECT_FALSE(parse_index_line(line)) << line;
  }
  EXPECT_FALSE(parse_index_line(main_c_line.substr(0, 42)));
  EXPECT_FALSE(parse_index_line(main_c_line + " "));
}

/// Drive A is a temporary directory for the test.
class IndexFileTest : public ::testing::Test {
 protected:
  std::string host_index() const { return disk_ / "DSPAN.$$$"; }

  // Has to be declared before drive_, whose initializer takes this directory's path: members are
  // initialized in the order of their declaration.
  pty::TempDir disk_;
  test_support::ScopedEnv drive_{"DSPAN_DRIVE_A", disk_.path()};
};

TEST_F(IndexFileTest, WrittenNamesReadBackUnchanged) {
  const FileTable table = {record_of("C:\\SRC\\MAIN.C", 512, 1), record_of("A.BC", 7, 1),
                           record_of("..\\DOS\\COMMAND.COM", 47845, 2),
                           record_of("A:README", 99'999'999, 3)};
  const IndexTotals totals = write_index("A:", table);
  EXPECT_EQ(totals.files, 4);
  EXPECT_EQ(totals.bytes, 512 + 7 + 47845 + 99'999'999);
  const std::string written = pty::read_file(host_index());
  ASSERT_EQ(written.size(), 4 * index_line_bytes);
  // This record is on disk 1, not 12, so the sample is compared up to the end of the size, 39
  // characters; a blank, the disk in three columns and CR LF complete the 45 bytes.
  EXPECT_EQ(written.substr(0, 45), main_c_line.substr(0, 39) + "   1\r\n");

  const OldIndex old = read_old_index("A:\\DSPAN.$$$", 4);
  // Read, the index stays until the update knows it can go through.
  EXPECT_EQ(pty::read_file(host_index()), written);
  remove_old_index("A:\\DSPAN.$$$");
  EXPECT_FALSE(pty::file_exists(host_index()));
  EXPECT_EQ(old.last_disk, 3);
  const std::string_view names[] = {"MAIN.C", "A.BC", "COMMAND.COM", "README"};
  ASSERT_EQ(old.entries.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const FileRecord& entry = old.entries[i];
    EXPECT_EQ(std::string(entry.name.data(), 64),
              std::string(names[i]) + std::string(64 - names[i].size(), ' '));
    EXPECT_EQ(entry.month, 12);
    EXPECT_EQ(entry.day, 1);
    EXPECT_EQ(entry.year, 1992);
    EXPECT_EQ(entry.hour, 23);
    EXPECT_EQ(entry.minute, 59);
    EXPECT_EQ(entry.size, table[i].size);
    EXPECT_EQ(entry.disk, table[i].disk);
  }

  // Old entries written back give the very same lines.
  write_index("A:", old.entries);
  EXPECT_EQ(pty::read_file(host_index()), written);
}

TEST_F(IndexFileTest, BytesAfterTheLastWholeLineMakeTheIndexDamaged) {
  // A line cut short is no index this program wrote whole, end-of-file marks around it or not.
  const std::string two_lines = main_c_line + "\r\n" + main_c_line + "\r\n";
  for (const std::string& tail :
       {main_c_line.substr(0, 30), main_c_line + "\r", main_c_line.substr(0, 30) + "\x1a",
        std::string("\x1a") + "x", std::string("\x1a") + main_c_line + "\r\n"}) {
    SCOPED_TRACE(tail.size());
    const std::string index = two_lines + tail;
    pty::write_file(host_index(), index);
    // The division rounds down, so the count hides most of the tails: 30 extra bytes still give
    // 120 / 45 = 2, and the reader has to notice the rest itself. The last tail raises the count
    // to 3, with a third line that begins with the end-of-file mark.
    expect_error_report(end_of([&] { read_old_index("A:\\DSPAN.$$$", index.size() / 45); }));
    EXPECT_EQ(pty::read_file(host_index()), index);
  }
}

TEST_F(IndexFileTest, EndOfFileMarksAfterTheLastLineAreNoPartOfTheIndex) {
  // DOS editors and COPY /A end a text file with 0x1A.
  const std::string two_lines = main_c_line + "\r\n" + main_c_line + "\r\n";
  for (const std::size_t marks : {1u, 2u, 44u, 45u, 91u}) {
    SCOPED_TRACE(marks);
    const std::string index = two_lines + std::string(marks, '\x1a');
    pty::write_file(host_index(), index);
    // The count comes from the file size and so includes the marks: 45 of them give 135 / 45 = 3,
    // and 91 give 181 / 45 = 4. Two entries must come back all the same.
    const OldIndex old = read_old_index("A:\\DSPAN.$$$", index.size() / 45);
    ASSERT_EQ(old.entries.size(), 2u);
    EXPECT_EQ(significant_name(old.entries[1]), "MAIN.C");
    EXPECT_EQ(old.entries[1].size, 512);
    EXPECT_EQ(old.last_disk, 12);
  }
  // Marks alone are no line.
  pty::write_file(host_index(), std::string(45, '\x1a'));
  expect_error_report(end_of([&] { read_old_index("A:\\DSPAN.$$$", 1); }));
}

TEST_F(IndexFileTest, DamagedIndexStopsTheRunAndStaysOnTheDisk) {
  const std::string good = main_c_line + "\r\n";
  const std::string damaged_lines[] = {
      main_c_line + "\n\r",
      main_c_line + " \n",
      main_c_line.substr(0, 42) + "\r\n" + " ",
      std::string(main_c_line).replace(31, 8, "   5 1 2") + "\r\n",
      std::string(main_c_line).replace(1, 12, "      ..    ") + "\r\n",
      std::string(main_c_line).replace(1, 12, "  ..\\CONFIG ") + "\r\n",
      std::string(main_c_line).replace(1, 12, "            ") + "\r\n",
      std::string(main_c_line).replace(40, 3, "  0") + "\r\n",
      std::string(main_c_line).replace(40, 3, " -2") + "\r\n",
      // A blank or zero size would drop the file from the next index, its copy left unlisted.
      std::string(main_c_line).replace(31, 8, "        ") + "\r\n",
      std::string(main_c_line).replace(31, 8, "       0") + "\r\n",
  };
  for (const std::string& damaged : damaged_lines) {
    std::string content = good;
    content.append(damaged).append(good);
    pty::write_file(host_index(), content);
    const dos::ProgramEnd end = end_of([&] { read_old_index("A:\\DSPAN.$$$", 3); });
    expect_error_report(end);
    EXPECT_NE(end.text.find("A:\\DSPAN.$$$"), std::string::npos) << end.text;
    EXPECT_NE(end.text.find("line 2"), std::string::npos) << end.text;
    EXPECT_EQ(pty::read_file(host_index()), content);
  }
}

TEST_F(IndexFileTest, IndexShorterThanItsLinesStopsTheRun) {
  pty::write_file(host_index(), main_c_line + "\r\n");
  expect_error_report(end_of([] { read_old_index("A:\\DSPAN.$$$", 2); }));
  EXPECT_TRUE(pty::file_exists(host_index()));
}

TEST_F(IndexFileTest, MissingOrUndeletableIndexStopsTheRun) {
  expect_error_report(end_of([] { read_old_index("A:\\DSPAN.$$$", 1); }));

  // A read-only index is read all the same, but cannot leave the disk.
  pty::write_file(host_index(), main_c_line + "\r\n");
  // On the host, deleting a file depends on the permissions of its directory, so this mode alone
  // would not prevent it. The refusal has to come from remove_old_index treating the file as
  // read-only, as DOS does.
  ASSERT_EQ(::chmod(host_index().c_str(), 0444), 0);
  EXPECT_EQ(read_old_index("A:\\DSPAN.$$$", 1).entries.size(), 1u);
  expect_error_report(end_of([] { remove_old_index("A:\\DSPAN.$$$"); }));
  EXPECT_TRUE(pty::file_exists(host_index()));
}

TEST_F(IndexFileTest, RewrittenIndexHoldsExactlyTheNewLines) {
  pty::write_file(host_index(), std::string(10 * index_line_bytes, 'x'));
  FileTable table = {record_of("MAIN.C", 512, 12), record_of("GONE.TXT", 0, 12),
                     record_of("B.TXT", 100, 13), record_of("GONE2.TXT", 0, 13)};
  // Records of size 0 get no line and count in neither total, which leaves 2 files and 512 + 100 =
  // 612 bytes.
  const IndexTotals totals = write_index("A:", table);
  EXPECT_EQ(totals.files, 2);
  EXPECT_EQ(totals.bytes, 612);
  const std::string written = pty::read_file(host_index());
  EXPECT_EQ(written.size(), 2 * index_line_bytes);
  EXPECT_EQ(written.substr(0, 45), main_c_line + "\r\n");
  EXPECT_EQ(written.find("GONE"), std::string::npos);
}

TEST_F(IndexFileTest, IndexGoesIntoTheDestinationDirectory) {
  std::filesystem::create_directory(disk_ / "TEMP");
  EXPECT_EQ(index_path("A:\\TEMP"), "A:\\TEMP\\DSPAN.$$$");
  EXPECT_EQ(index_path("A:"), "A:\\DSPAN.$$$");
  write_index("A:\\TEMP", {record_of("MAIN.C", 512, 12)});
  EXPECT_EQ(pty::read_file(disk_ / "TEMP/DSPAN.$$$"), main_c_line + "\r\n");
}

TEST_F(IndexFileTest, LinkAtTheIndexPathIsNotWrittenThrough) {
  pty::TempDir elsewhere;
  pty::write_file(elsewhere / "precious", "keep me");
  // Opening the link for writing would follow it and overwrite the target, so write_index has to
  // put a new file in place of the link.
  ASSERT_EQ(::symlink((elsewhere / "precious").c_str(), host_index().c_str()), 0);
  write_index("A:", {record_of("MAIN.C", 512, 12)});
  EXPECT_EQ(pty::read_file(elsewhere / "precious"), "keep me");
  EXPECT_EQ(pty::read_file(host_index()), main_c_line + "\r\n");
}

TEST_F(IndexFileTest, IndexThatCannotBeCreatedStopsTheRun) {
  const test_support::ScopedEnv no_drive("DSPAN_DRIVE_B", std::nullopt);
  expect_error_report(end_of([] { write_index("B:", {record_of("MAIN.C", 512, 12)}); }));
}

}  // namespace
