/*
 * Tests DOS-style searches of host directories: first the wildcard match alone, then searches over
 * a small tree that serves as drive Q. find_first starts a search and find_next carries it on with
 * the same record, which holds the entry found and keeps the place, so two records make two
 * independent searches. The question whether an entry was a link takes no record; it is answered
 * from state shared between searches, about the entry reported last, and only once.
 */
#include "dos/disk/find.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(WildcardMatch, MatchesNameAndExtensionPartsAsDosDoes) {
  // Case is ignored, and the parts before and after the dot are matched separately. Nothing is cut
  // to the DOS lengths: "TEX" does not match "text", which a cut to three characters would allow,
  // while "TEX?" does.
  const MatchCase cases[] = {
      {"*.*", "README", true},
      {"*.*", "a.txt", true},
      {"*.*", ".profile", true},
      {"*.TXT", "a.txt", true},
      {"*.TXT", "a.txt.bak", false},
      {"*.TXT", "README", false},
      {"?.TXT", "A.TXT", true},
      {"?.TXT", ".TXT", true},  // '?' matches nothing at the end of its part
      {"?.TXT", "AB.TXT", false},
      {"A?B", "AB", false},  // but not nothing in the middle
      {"A?B", "AXB", true},
      {"AB??", "AB", true},
      {"*", "README", true},
      {"*", "a.txt", false},  // no extension in the pattern, none in the name
      {"*.", "README", true},
      {"R*ME", "RANDOM", true},  // what follows '*' within its part is ignored
      {"*.T*X", "a.tzz", true},
      {"readme", "README", true},
      {"LONG_NAM*.T*", "long_name.text", true},  // parts longer than 8 and 3 characters
      {"LONG_NAME.TEX", "long_name.text", false},
      {"*.TEX?", "long_name.text", true},
      {"*.*XYZ", "anything.at", true},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(dos::wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

/// A drive Q holding files of every kind a search must report.
class DirectorySearch : public ::testing::Test {
 protected:
  void SetUp() override {
    pty::write_file(dir_ / "a.txt", "hello");
    // An odd second, to show the halving in the packed time: 31 becomes 15.
    pty::set_mtime(dir_ / "a.txt", {1992, 8, 27, 9, 5, 31});
    pty::write_file(dir_ / "B.TXT", "b");
    pty::write_file(dir_ / "Mixed.Txt", "mixed");
    pty::write_file(dir_ / "README", "readme");
    pty::write_file(dir_ / ".hidden", "h");
    pty::write_file(dir_ / "ro.dat", "read only");
    ASSERT_EQ(chmod((dir_ / "ro.dat").c_str(), 0444), 0);
    pty::write_file(dir_ / "empty.txt", "");
    // Earlier than 1980, where DOS dates begin, so it cannot be packed as it stands.
    pty::set_mtime(dir_ / "empty.txt", {1975, 6, 1, 12, 0, 0});
    pty::write_file(dir_ / "long_name.text", "long");
    pty::write_file(dir_ / "SUB/inner.txt", "inner");
    pty::write_file(dir_ / "SUB/deeper/x", "x");
    // A link to nothing. It has no extension and would match both "*" and "*.*", yet no listing
    // may report it.
    ASSERT_EQ(symlink("nowhere", (dir_ / "broken").c_str()), 0);
  }

  /// Every name one search reports.
  static std::vector<std::string> names_found(std::string_view path) {
    std::vector<std::string> names;
    dos::FindRecord record;
    // Any status but success ends the loop, so an empty result does not tell a failed search from
    // one without matches.
    for (dos::Status result = dos::find_first(path, record); result.ok();
         result = dos::find_next(record)) {
      names.push_back(record.name);
    }
    return names;
  }

  pty::TempDir dir_;
  test_support::ScopedEnv drive_{"DSPAN_DRIVE_Q", dir_.path()};
};

TEST_F(DirectorySearch, ReportsTheMatchingEntriesSortedByName) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* path;
    Names names;
  };
  // Names sort by byte, with capitals ahead of small letters, so SUB comes before a.txt. "*"
  // leaves out .hidden, because what follows its dot counts as an extension. The drive letter may
  // be small, the backslash after it may be missing, and '/' serves as a separator.
  const Case cases[] = {
      {"Q:\\*.*",
       {".", "..", ".hidden", "B.TXT", "Mixed.Txt", "README", "SUB", "a.txt", "empty.txt",
        "long_name.text", "ro.dat"}},
      {"q:*.*",
       {".", "..", ".hidden", "B.TXT", "Mixed.Txt", "README", "SUB", "a.txt", "empty.txt",
        "long_name.text", "ro.dat"}},
      {"Q:\\*.TXT", {"B.TXT", "Mixed.Txt", "a.txt", "empty.txt"}},
      {"Q:\\?.TXT", {"B.TXT", "a.txt"}},
      {"Q:\\*", {".", "..", "README", "SUB"}},
      {"Q:\\READ?E", {"README"}},
      {"Q:\\*.TEX?", {"long_name.text"}},
      {"Q:\\SUB\\*.*", {".", "..", "deeper", "inner.txt"}},
      {"Q:/SUB/I*.*", {"inner.txt"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names_found(c.path), c.names) << c.path;
  }
}

TEST_F(DirectorySearch, FillsAttributeDateTimeAndSize) {
  struct Case {
    const char* path;
    std::uint8_t attribute;
    std::uint32_t size;
  };
  // Files report their length in bytes, such as 9 for "read only". Directories report 0 whatever
  // size the host gives them, and the dot entries can be looked up by name like any other.
  const Case cases[] = {
      {"Q:\\a.txt", 0x20, 5},     {"Q:\\ro.dat", 0x21, 9}, {"Q:\\.hidden", 0x22, 1},
      {"Q:\\SUB", 0x10, 0},       {"Q:\\.", 0x10, 0},      {"Q:\\SUB\\..", 0x10, 0},
      {"Q:\\empty.txt", 0x20, 0},
  };
  for (const Case& c : cases) {
    dos::FindRecord record;
    ASSERT_EQ(dos::find_first(c.path, record), 0) << c.path;
    EXPECT_EQ(record.attribute, c.attribute) << c.path;
    EXPECT_EQ(record.size, c.size) << c.path;
    // The lookup of a single entry has to agree with what a search for the same path reports.
    const std::optional<dos::FindRecord> entry = dos::find_entry(c.path);
    ASSERT_TRUE(entry) << c.path;
    EXPECT_EQ(entry->attribute, c.attribute) << c.path;
    EXPECT_EQ(entry->size, c.size) << c.path;
    EXPECT_EQ(entry->name, record.name) << c.path;
  }
  dos::FindRecord record;
  ASSERT_EQ(dos::find_first("Q:\\a.txt", record), 0);
  EXPECT_EQ(record.date, 0x191B);
  // 9 * 2048 + 5 * 32 + 15 = 0x48AF.
  EXPECT_EQ(record.time, 0x48AF);  // 9:05:31, seconds halved
  ASSERT_EQ(dos::find_first("Q:\\empty.txt", record), 0);
  // Year 0, month 1, day 1: 0 * 512 + 1 * 32 + 1 = 0x0021. Month and day count from 1, so the
  // earliest date is not 0.
  EXPECT_EQ(record.date, 0x0021);  // before 1980: reported as 1980-01-01 00:00:00
  EXPECT_EQ(record.time, 0x0000);
}

TEST_F(DirectorySearch, DotEntriesCarryTheDirectoryBit) {
  dos::FindRecord record;
  std::vector<std::string> directories;
  for (dos::Status result = dos::find_first("Q:\\SUB\\*.*", record); result.ok();
       result = dos::find_next(record)) {
    if (record.attribute & dos::attribute::directory) {
      directories.push_back(record.name);
    }
  }
  EXPECT_EQ(directories, (std::vector<std::string>{".", "..", "deeper"}));
}

TEST_F(DirectorySearch, ANulEndsThePath) {
  using namespace std::string_view_literals;
  dos::FindRecord record;
  // The sv suffix keeps the characters behind the NUL in the view. A plain literal would be cut
  // there before find_first saw it, and the test would prove nothing.
  ASSERT_EQ(dos::find_first("Q:\\README\0.TXT"sv, record), 0);
  EXPECT_EQ(record.name, "README");
}

TEST_F(DirectorySearch, InterleavedSearchesKeepTheirOwnPlace) {
  // The expected lists come from searches that ran undisturbed; the loop below then takes turns
  // between two records and must collect the same names.
  const std::vector<std::string> files = names_found("Q:\\*.TXT");
  const std::vector<std::string> sub = names_found("Q:\\SUB\\*.*");
  dos::FindRecord first;
  dos::FindRecord second;
  std::vector<std::string> from_first;
  std::vector<std::string> from_second;
  dos::Status first_result = dos::find_first("Q:\\*.TXT", first);
  dos::Status second_result = dos::find_first("Q:\\SUB\\*.*", second);
  while (first_result.ok() || second_result.ok()) {
    if (first_result.ok()) {
      from_first.push_back(first.name);
      first_result = dos::find_next(first);
    }
    if (second_result.ok()) {
      from_second.push_back(second.name);
      second_result = dos::find_next(second);
    }
  }
  EXPECT_EQ(from_first, files);
  EXPECT_EQ(from_second, sub);
}

TEST_F(DirectorySearch, ReportsWhyNothingWasFound) {
  struct Case {
    const char* path;
    int error;
  };
  // The error tells which part of the path is at fault: a last part without a match gives
  // file_not_found, an earlier part that is missing or no directory gives path_not_found. a.txt
  // exists but is a file, so a search below it falls in the second group.
  const Case cases[] = {
      {"Q:\\NOPE*.*", dos::error::file_not_found},
      {"Q:\\MISSING.TXT", dos::error::file_not_found},
      {"Q:\\broken", dos::error::file_not_found},  // a link to nothing cannot be stat'ed
      {"Q:\\NODIR\\*.*", dos::error::path_not_found},
      {"Q:\\NODIR\\X.TXT", dos::error::path_not_found},
      {"Q:\\a.txt\\*.*", dos::error::path_not_found},
      {"R:\\*.*", dos::error::invalid_drive},
  };
  test_support::ScopedEnv no_drive("DSPAN_DRIVE_R", std::nullopt);
  for (const Case& c : cases) {
    dos::FindRecord record;
    EXPECT_EQ(dos::find_first(c.path, record), c.error) << c.path;
    EXPECT_FALSE(dos::find_entry(c.path)) << c.path;
  }
}

TEST_F(DirectorySearch, EndsWithNoMoreFiles) {
  dos::FindRecord record;
  // The pattern matches B.TXT and a.txt, so one find_next succeeds. After that the end is final:
  // asking again gives the same error and does not start over.
  ASSERT_EQ(dos::find_first("Q:\\?.TXT", record), 0);
  ASSERT_EQ(dos::find_next(record), 0);
  EXPECT_EQ(dos::find_next(record), dos::error::no_more_files);
  EXPECT_EQ(dos::find_next(record), dos::error::no_more_files);
  ASSERT_EQ(dos::find_first("Q:\\a.txt", record), 0);
  EXPECT_EQ(dos::find_next(record), dos::error::no_more_files);
}

TEST_F(DirectorySearch, ANewFindFirstStartsANewSearch) {
  dos::FindRecord record;
  ASSERT_EQ(dos::find_first("Q:\\*.*", record), 0);
  // The record is reused in the middle of a listing. The rest of that listing must be dropped, or
  // find_next would go on with its names after inner.txt.
  ASSERT_EQ(dos::find_first("Q:\\SUB\\I*.*", record), 0);
  EXPECT_EQ(record.name, "inner.txt");
  EXPECT_EQ(dos::find_next(record), dos::error::no_more_files);
}

TEST_F(DirectorySearch, TellsOnceWhetherTheEntryReportedLastWasALink) {
  ASSERT_EQ(symlink("a.txt", (dir_ / "LINK.TXT").c_str()), 0);
  dos::FindRecord record;
  ASSERT_EQ(dos::find_first("Q:\\LINK.TXT", record), 0);
  // Asking about another path gets no answer and does not use up the one waiting. The matching
  // question takes it, so asking again gives nothing.
  EXPECT_EQ(dos::last_found_is_link(dir_ / "a.txt"), std::nullopt);
  EXPECT_EQ(dos::last_found_is_link(dir_ / "LINK.TXT"), true);
  EXPECT_EQ(dos::last_found_is_link(dir_ / "LINK.TXT"), std::nullopt);

  ASSERT_EQ(dos::find_first("Q:\\*.TXT", record), 0);
  ASSERT_EQ(record.name, "B.TXT");
  ASSERT_EQ(dos::find_next(record), 0);
  ASSERT_EQ(record.name, "LINK.TXT");
  ASSERT_EQ(dos::find_next(record), 0);
  ASSERT_EQ(record.name, "Mixed.Txt");
  // The search has moved on to Mixed.Txt, so the unasked answer about LINK.TXT is gone; false,
  // unlike no value, means a known entry that is not a link.
  EXPECT_EQ(dos::last_found_is_link(dir_ / "LINK.TXT"), std::nullopt);
  EXPECT_EQ(dos::last_found_is_link(dir_ / "Mixed.Txt"), false);

  ASSERT_EQ(dos::find_first("Q:\\LINK.TXT", record), 0);
  // Drops an answer that nobody has taken yet.
  dos::forget_last_found();
  EXPECT_EQ(dos::last_found_is_link(dir_ / "LINK.TXT"), std::nullopt);
}

TEST_F(DirectorySearch, ASizeBeyond32BitsIsClampedNotWrapped) {
  const std::string huge = dir_ / "huge.bin";
  pty::write_file(huge, "");
  // Sparse: 4 GiB + 10 bytes would wrap to 10.
  ASSERT_EQ(truncate(huge.c_str(), (off_t{1} << 32) + 10), 0);
  dos::FindRecord record;
  ASSERT_EQ(dos::find_first("Q:\\huge.bin", record), 0);
  // The record's size has 32 bits, so the largest value stands for anything beyond it.
  EXPECT_EQ(record.size, 0xFFFFFFFFu);
}

}  // namespace
