/*
 * Runs the program with the argument L on disks that are host directories, and checks the index
 * DSPAN.$$$ left on the disk that is in the drive when Escape is pressed. In a terminal session
 * answer() waits for a prompt, changes the disk and presses a key; read_disks() chains such
 * answers and then waits for the closing line. Where exit status and error text matter, the keys
 * go in as one string without a terminal. Expected index lines are compared byte for byte, so the
 * files listed get fixed times, and the suite sets UTC before any of them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pty/pty_session.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

// At a prompt, Enter has the disk in the drive read, while Escape ends the reading and leaves the
// index on that disk.
constexpr std::string_view escape = "\x1b";
constexpr std::string_view enter = "\r";
// The 30 seconds appear in no expected line: the index gives 23:59 and stops at the minute.
constexpr pty::LocalTime december_1992 = {1992, 12, 1, 23, 59, 30};

class LogMode : public ::testing::Test {
 protected:
  // The files' times are set in the zone the program reads them in.
  static void SetUpTestSuite() { test_support::use_utc(); }
};

// The variable is fixed once the program starts, so every later change of disk has to show under
// the same root path.
pty::Options log_options(const pty::DiskSet& disks, std::string destination = "A:") {
  pty::Options options;
  options.args = {"L", std::move(destination)};
  options.env = {{"DSPAN_DRIVE_A", disks.drive_root()}};
  return options;
}

// The number is right-aligned in three columns: 1 gives two spaces before it, 12 gives one. Keep
// to three digits, as the unsigned subtraction would wrap for a longer number.
std::string prompt_for(int disk) {
  std::string number = std::to_string(disk);
  return "Please insert disk " + std::string(3 - number.size(), ' ') + number;
}

// The time is set last because writing the file would move it to the present.
void put_file(const std::string& path, std::size_t size, const pty::LocalTime& time) {
  pty::write_sized_file(path, size);
  pty::set_mtime(path, time);
}

/// Waits for the prompt for disk `asked`, puts disk `inserted` in the drive and presses `key`.
::testing::AssertionResult answer(pty::PtySession& session, pty::DiskSet& disks, int asked,
                                  int inserted, std::string_view key) {
  // The prompt's text alone is not enough: the disk is changed only once the program waits for a
  // key, so it cannot meet the new disk halfway through its work on the old one.
  if (!session.wait_for_text(prompt_for(asked)) || !session.wait_for_key_wait()) {
    return ::testing::AssertionFailure() << "no prompt for disk " << asked << ":\n"
                                         << session.screen_text();
  }
  // The disk must be in before the key goes out, since the key sets the program reading.
  disks.insert(inserted);
  session.send(key);
  return ::testing::AssertionSuccess();
}

/// Answers the prompts for disks 1, 2, ... with the disks in `inserted`, then Escape at the
/// next prompt with disk `last` in the drive, and waits for the end.
::testing::AssertionResult read_disks(pty::PtySession& session, pty::DiskSet& disks,
                                      std::span<const int> inserted, int last) {
  // Prompts are counted apart from the disks put in: with three disks, Escape answers the prompt
  // for disk 4, and with none it answers the prompt for disk 1.
  int asked = 1;
  for (int disk : inserted) {
    if (auto result = answer(session, disks, asked++, disk, enter); !result) {
      return result;
    }
  }
  if (auto result = answer(session, disks, asked, last, escape); !result) {
    return result;
  }
  const int status = session.wait_exit();
  // Both signs are required, so a run that exits with 0 but never prints its closing line fails
  // here too.
  if (status != 0 || session.output().find("/DSPAN: $END") == std::string::npos) {
    return ::testing::AssertionFailure() << "status " << status << ", output:\n"
                                         << session.output();
  }
  return ::testing::AssertionSuccess();
}

// Reads the disk's own directory rather than the drive, so it works whichever disk is in.
std::string index_of(const pty::DiskSet& disks, int disk) {
  return pty::read_file(disks.disk(disk) + "/DSPAN.$$$");
}

// The last line gets its CR LF as well, so an index without a final line end does not match.
std::string lines(std::initializer_list<std::string_view> each) {
  std::string joined;
  for (std::string_view line : each) {
    joined.append(line).append("\r\n");
  }
  return joined;
}

TEST_F(LogMode, NumbersDisksInTheOrderRead) {
  pty::DiskSet disks(3);
  put_file(disks.disk(1) + "/A.TXT", 10, december_1992);
  put_file(disks.disk(1) + "/B.DAT", 2000, {2001, 2, 3, 4, 5, 6});
  // Disk 2 gives no line, yet its number is used up.
  pty::write_file(disks.disk(2) + "/EMPTY.TXT", "");
  pty::write_file(disks.disk(2) + "/SUB/INNER.TXT", "inner");
  put_file(disks.disk(3) + "/C.C", 512, {2020, 6, 15, 12, 0, 0});

  pty::PtySession session(log_options(disks));
  ASSERT_TRUE(session.wait_for_text("LOG mode selected")) << session.screen_text();
  EXPECT_TRUE(session.wait_for_text(" This mode will ask for disks to be"));
  EXPECT_TRUE(session.wait_for_text("Press <ESCAPE> to end, or"));
  const int order[] = {1, 2, 3};
  // Disk 3 stays in for the Escape at the fourth prompt, which makes it the one that gets the
  // index.
  ASSERT_TRUE(read_disks(session, disks, order, 3));

  // C.C keeps the number 3 although disk 2 has no line. Its extension is padded to three
  // characters, so the dates stay in one column.
  EXPECT_EQ(index_of(disks, 3), lines({"        A.TXT 12- 1-1992 23:59       10   1",
                                       "        B.DAT  2- 3-2001  4: 5     2000   1",
                                       "        C.C    6-15-2020 12: 0      512   3"}));
  EXPECT_FALSE(pty::file_exists(disks.disk(1) + "/DSPAN.$$$"));
  EXPECT_FALSE(pty::file_exists(disks.disk(2) + "/DSPAN.$$$"));
}

TEST_F(LogMode, ListsEveryFileButDirectoriesEmptyFilesAndTheIndex) {
  pty::DiskSet disks(2);
  const std::string one = disks.disk(1);
  put_file(one + "/.HID", 7, december_1992);
  put_file(one + "/RO.TXT", 8, december_1992);
  ASSERT_EQ(chmod((one + "/RO.TXT").c_str(), 0444), 0);
  pty::write_file(one + "/EMPTY.TXT", "");
  put_file(one + "/SUB/INNER.TXT", 9, december_1992);
  // This name and the next each differ from the index's by one character, so leaving out anything
  // but the exact name shows up as a missing line.
  put_file(one + "/DSPAN.$$X", 11, december_1992);
  put_file(one + "/XDSPAN.$$$", 12, december_1992);
  const std::string old_index = "    OLDFILE.TXT  1- 1-1990  0: 0      100   1\r\n";
  pty::write_file(one + "/DSPAN.$$$", old_index);
  put_file(disks.disk(2) + "/OTHER.TXT", 13, december_1992);
  // A longer index on the last disk is replaced, not overwritten in part.
  pty::write_file(disks.disk(2) + "/DSPAN.$$$", std::string(450, 'x'));

  pty::PtySession session(log_options(disks));
  const int order[] = {1, 2};
  ASSERT_TRUE(read_disks(session, disks, order, 2));

  // Five lines of 45 bytes make 225, so writing over the 450 old bytes without cutting the file
  // would leave 225 of them behind and fail the match.
  EXPECT_EQ(index_of(disks, 2), lines({"         .HID 12- 1-1992 23:59        7   1",
                                       "    DSPAN.$$X 12- 1-1992 23:59       11   1",
                                       "       RO.TXT 12- 1-1992 23:59        8   1",
                                       "   XDSPAN.$$$ 12- 1-1992 23:59       12   1",
                                       "    OTHER.TXT 12- 1-1992 23:59       13   2"}));
  // Disk 1 was only read, so its earlier index stays as it was and none of its lines enter the new
  // one.
  EXPECT_EQ(index_of(disks, 1), old_index);
}

TEST_F(LogMode, SameDiskLeftInIsAskedForAgainAndListedOnce) {
  pty::DiskSet disks(1);
  put_file(disks.disk(1) + "/A.TXT", 10, december_1992);

  pty::PtySession session(log_options(disks));
  ASSERT_TRUE(answer(session, disks, 1, 1, enter));
  ASSERT_TRUE(answer(session, disks, 2, 1, enter));
  // The same disk again: said so, and the same number asked for once more.
  ASSERT_TRUE(session.wait_for_text("This disk was read as disk   1")) << session.screen_text();
  // The prompt for disk 2 has already been on the screen once; waiting for the message first keeps
  // this Escape from answering that earlier prompt.
  ASSERT_TRUE(answer(session, disks, 2, 1, escape));
  EXPECT_EQ(session.wait_exit(), 0);

  EXPECT_EQ(index_of(disks, 1), lines({"        A.TXT 12- 1-1992 23:59       10   1"}));
}

TEST_F(LogMode, ShowsTheListingLineOfEachFile) {
  // Only the twelfth disk holds a file, which puts a two-digit number in the disk column.
  pty::DiskSet disks(12);
  put_file(disks.disk(12) + "/MAIN.C", 512, december_1992);

  pty::PtySession session(log_options(disks));
  for (int disk = 1; disk <= 12; ++disk) {
    ASSERT_TRUE(answer(session, disks, disk, disk, enter));
  }
  // Once disk 13 is asked for, disk 12 has been dealt with and its line can be looked for.
  ASSERT_TRUE(session.wait_for_text(prompt_for(13)));
  const std::string listing = "    MAIN.C   12- 1-1992      512  12";
  // The message area's lines start in column 21 of an 80-column screen.
  bool shown = false;
  // The row of the line is not fixed, so the whole message area is searched. The listing has 36
  // characters and the area 38 columns, hence the two spaces in the comparison.
  for (int row = 7; row <= 18; ++row) {
    std::string cells;
    for (int column = 21; column <= 58; ++column) {
      cells += session.cell(row, column).text;
    }
    shown = shown || cells == listing + "  ";
  }
  EXPECT_TRUE(shown) << session.screen_text();
  ASSERT_TRUE(answer(session, disks, 13, 12, escape));
  EXPECT_EQ(session.wait_exit(), 0);
  // Unlike the line on the screen, the index line has the time and one more leading space.
  EXPECT_EQ(index_of(disks, 12), lines({"     MAIN.C   12- 1-1992 23:59      512  12"}));
}

TEST_F(LogMode, EscapeAtTheFirstPromptLeavesAnExistingIndexAsItWas) {
  struct Case {
    const char* what;
    bool index_there;
    std::string_view content;
  };
  const Case cases[] = {
      {"no index", false, ""},
      {"old index", true, "        A.TXT 12- 1-1992 23:59       10   1\r\n"},
      {"empty index", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pty::DiskSet disks(1);
    put_file(disks.disk(1) + "/A.TXT", 10, december_1992);
    if (c.index_there) {
      pty::write_file(disks.disk(1) + "/DSPAN.$$$", c.content);
    }
    pty::PtySession session(log_options(disks));
    // With no disks to read, Escape goes to the very first prompt while disk 1 is in the drive.
    ASSERT_TRUE(read_disks(session, disks, {}, 1));
    // In the case without an index, this checks that an empty one is made.
    ASSERT_TRUE(pty::file_exists(disks.disk(1) + "/DSPAN.$$$"));
    EXPECT_EQ(index_of(disks, 1), c.content);
    // The full listing also catches any other file left beside the index.
    EXPECT_EQ(pty::list_dir(disks.disk(1)), (std::vector<std::string>{"A.TXT", "DSPAN.$$$"}));
  }
}

TEST_F(LogMode, IndexThatCannotBeWrittenIsAnError) {
  struct Case {
    const char* what;
    std::string destination;
    std::string medium_size;  // empty: the host's free space
    bool index_in_the_way;
  };
  const Case cases[] = {
      {"a directory named DSPAN.$$$", "A:", "", true},
      {"a full medium", "A:", "1K", false},
      {"no destination directory on the disk", "A:\\NOSUCH", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pty::DiskSet disks(1);
    // 1024 bytes fill the 1K medium of the second case, leaving no room for the index.
    put_file(disks.disk(1) + "/FULL.BIN", 1024, december_1992);
    if (c.index_in_the_way) {
      ASSERT_EQ(mkdir((disks.disk(1) + "/DSPAN.$$$").c_str(), 0755), 0);
    }
    // The disk goes in beforehand because nothing can change it while the run takes its keys from
    // the string.
    disks.insert(1);
    pty::Options options = log_options(disks, c.destination);
    if (!c.medium_size.empty()) {
      options.env.emplace_back("DSPAN_DRIVE_A_SIZE", c.medium_size);
    }
    // Disk 1 is read, then Escape writes the index on it.
    const pty::PlainRun run = pty::run_without_terminal(options, "\r\x1b");
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    // Searching backwards from position 0 can match only there, so the error text has to begin
    // with the program's name.
    EXPECT_EQ(run.err.rfind("dspan: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("DSPAN.$$$"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("/DSPAN: $END"), std::string::npos) << run.out;
  }
}

TEST_F(LogMode, FilesTheIndexCannotHoldAreLeftOutAndReported) {
  pty::DiskSet disks(1);
  put_file(disks.disk(1) + "/LONGFILENAME.TXT", 10, december_1992);
  put_file(disks.disk(1) + "/OK.TXT", 10, december_1992);
  // Sparse, so the test stays small on the host.
  pty::write_file(disks.disk(1) + "/HUGE.ISO", "");
  // The smallest size with nine digits, and exactly the limit the report names.
  ASSERT_EQ(truncate((disks.disk(1) + "/HUGE.ISO").c_str(), 100'000'000), 0);
  disks.insert(1);

  const pty::PlainRun run = pty::run_without_terminal(log_options(disks), "\r\x1b");
  // Files left out do not make the run fail: the status is 0 and the index is still written.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("/DSPAN: $END"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("dspan: left out HUGE.ISO on disk 1: 100,000,000 bytes or more"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("dspan: left out LONGFILENAME.TXT on disk 1: a base name over 8 "
                         "characters"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(index_of(disks, 1), lines({"       OK.TXT 12- 1-1992 23:59       10   1"}));

  // A second run on the same disk, this time to see how the window words the reason.
  pty::PtySession session(log_options(disks));
  ASSERT_TRUE(answer(session, disks, 1, 1, enter));
  // The reason is composed by words: none is cut at the window's edge.
  EXPECT_TRUE(session.wait_for_text("LONGFILENAME.TXT")) << session.screen_text();
  // Looks for the line by its first 16 characters; "a base" tells it from the report on HUGE.ISO.
  // If it is not found, the loop stops at row 18 and the comparison below fails with the screen
  // shown.
  int row = 7;
  while (row < 18 && session.text_at(row, 21, 16) != "Left out, a base")
    ++row;
  // These words take 28 columns, and " characters:" would bring them to 40 of the 38 there are, so
  // the line breaks before that word.
  EXPECT_EQ(session.text_at(row, 21, 38), "Left out, a base name over 8          ")
      << session.screen_text();
  EXPECT_EQ(session.text_at(row + 1, 21, 38), "characters:                           ");
  // The name would still fit after "characters:", but it is expected on a line of its own.
  EXPECT_EQ(session.text_at(row + 2, 21, 38), "LONGFILENAME.TXT                      ");
  ASSERT_TRUE(answer(session, disks, 2, 1, escape));
  EXPECT_EQ(session.wait_exit(), 0);
}

}  // namespace
