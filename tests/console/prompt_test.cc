/*
 * Tests the prompt box, the disk prompts built on it and the wait for a key, by reading the
 * emulated screen back cell by cell. Keys come from TypedKeys, and running out of them ends the
 * run, which leaves a box on the screen to be examined. The fixture's window is shared by the
 * helpers, so a test that opens it again also changes where expect_box looks. The last test needs
 * no window: it swaps a drive's directory to see when the change is noticed.
 */
#include "console/prompt.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos/disk/drives.h"
#include "dos/disk/free_space.h"
#include "dos/disk/key_wait.h"
#include "dos/program_end.h"
#include "dos/screen/text_screen.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

using test_support::cells_in;
using test_support::cells_text;
using test_support::frame_row;
using test_support::side_row_with;
using test_support::TypedKeys;

const std::string bottom = frame_row(0xC8, 0xCD, 0xBC);
const std::string continue_line = side_row_with("...Press any key to continue...");
constexpr std::string_view abort_message = "/DSPAN: User invoked abort";

class PromptTest : public testing::Test {
 protected:
  void SetUp() override {
    dos::screen_set_mode(3, 80);
    window_open(window, "BelTor DSPAN ver920827");
  }

  /// Runs `prompt` with no key to come: input ends while the box is up, so the box stays on
  /// the screen as the user saw it.
  template <typename Prompt>
  void leave_box_up(Prompt prompt) {
    // With nothing typed, the first wait for a key meets the end of input and throws ProgramEnd
    // before the box is erased. A prompt that returns instead is reported as a failure.
    TypedKeys no_keys("");
    try {
      prompt();
      ADD_FAILURE() << "the prompt returned at end of input";
    } catch (const dos::ProgramEnd& end) {
      EXPECT_EQ(end.text, abort_message);
      EXPECT_EQ(end.status, 0);
    }
  }

  /// Checks rows 20 on: text rows, the continue line and the bottom border, in their colours.
  void expect_box(const std::vector<std::string>& text_rows) {
    // Taken from the window, not fixed, so that the same checks serve 80 and 40 columns.
    const int left = window.left_column;
    int row = 20;
    for (const std::string& text : text_rows) {
      EXPECT_EQ(cells_text(row, left, 40), side_row_with(text)) << row;
      EXPECT_TRUE(cells_in(row, left, 1, window.frame) &&
                  cells_in(row, left + 39, 1, window.frame));
      EXPECT_TRUE(cells_in(row, left + 1, static_cast<int>(text.size()), window.prompt)) << row;
      ++row;
    }
    EXPECT_EQ(cells_text(row, left, 40), continue_line) << row;
    // 31 is the length of the continue text; the blanks after it are not checked for colour.
    EXPECT_TRUE(cells_in(row, left + 1, 31, window.prompt));
    EXPECT_EQ(cells_text(row + 1, left, 40), bottom) << row + 1;
    EXPECT_TRUE(cells_in(row + 1, left, 40, window.frame));
    // Four text rows put the continue line on 24 and the border on 25, leaving no row below to
    // check. With fewer, the row under the border must be blank.
    if (row + 2 <= 25) {
      EXPECT_EQ(cells_text(row + 2, left, 40), std::string(40, ' '));
    }
  }

  Window window;
};

TEST_F(PromptTest, BoxShapes) {
  const std::string long_text = [] {
    std::string text;
    for (int i = 0; i < 200; ++i) {
      text.push_back(static_cast<char>('a' + i % 26));
    }
    return text;
  }();
  // A row holds 38 characters and the box at most four such rows: 39 characters give 38 and 1, and
  // 200 lose their last 48. An empty text has no row of its own, and a NUL ends the text, so the
  // length 8 is passed to get "cut\0here" into the string whole.
  struct Case {
    std::string text;
    std::vector<std::string> rows;
  } cases[] = {
      {"", {}},
      {"DSPAN.$$$ file not found", {"DSPAN.$$$ file not found"}},
      {std::string(38, 't'), {std::string(38, 't')}},
      {std::string(39, 't'), {std::string(38, 't'), "t"}},
      {long_text,
       {long_text.substr(0, 38), long_text.substr(38, 38), long_text.substr(76, 38),
        long_text.substr(114, 38)}},
      {std::string(256, 'n'),
       {std::string(38, 'n'), std::string(38, 'n'), std::string(38, 'n'), std::string(38, 'n')}},
      {std::string("cut\0here", 8), {"cut"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (int columns : {80, 40}) {
      dos::screen_set_mode(3, columns);
      window_open(window, "T");
      leave_box_up([&] { window_prompt(window, c.text); });
      expect_box(c.rows);
    }
  }
}

TEST_F(PromptTest, DiskPromptBoxes) {
  // The number is shown three wide; 1000 and -100 need four characters and become asterisks.
  struct Case {
    bool or_end;
    int disk;
    std::vector<std::string> rows;
  } cases[] = {
      {false, 3, {"Please insert disk   3"}},
      {false, 5, {"Please insert disk   5"}},
      {false, 999, {"Please insert disk 999"}},
      {false, 1000, {"Please insert disk ***"}},
      {false, -100, {"Please insert disk ***"}},
      {true, 3, {"Please insert disk   3", "Press <ESCAPE> to end, or"}},
      {true, 1000, {"Please insert disk ***", "Press <ESCAPE> to end, or"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disk);
    window_open(window, "T");
    if (c.or_end) {
      leave_box_up([&] { ask_for_disk_or_end(window, c.disk); });
    } else {
      leave_box_up([&] { ask_for_disk(window, c.disk); });
    }
    expect_box(c.rows);
  }
}

TEST_F(PromptTest, ReturnsTheKeyCodeAsTyped) {
  // An extended key arrives as a NUL and a second byte, and the prompt returns 0 for it. The
  // explicit length 2 keeps both bytes in the string.
  struct Case {
    std::string typed;
    int key;
  } cases[] = {
      {"\x1b", 27}, {std::string("\0\x3b", 2), 0}, {"r", 114}, {"R", 82}, {"\r", 13}, {"\x03", 3},
  };
  for (const Case& c : cases) {
    // Fresh input for each case, so that no byte left by one key can answer the next prompt.
    TypedKeys keys(c.typed);
    EXPECT_EQ(window_prompt(window, "Answer"), c.key) << static_cast<int>(c.typed[0]);
  }
}

TEST_F(PromptTest, EraseLeavesTheWindowAndTheRestOfTheRows) {
  window_message(window, "kept message");
  // Columns 70 to 73 lie to the right of the window, which covers 20 to 59, but on a row the box
  // uses.
  dos::screen_put_text(22, 70, 0x2A, "mark");
  // A copy, since the prompt is about to change the screen it is compared with.
  const dos::TextScreen before = dos::text_screen();
  {
    TypedKeys keys("x");
    // 200 characters fill all four text rows, so the box reaches row 25 and every row from 20 on
    // has to be erased.
    EXPECT_EQ(window_prompt(window, std::string(200, 'e')), 'x');
  }
  const dos::TextScreen& after = dos::text_screen();
  for (int row = 1; row <= 19; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(after.at(row, column), before.at(row, column)) << row << "," << column;
    }
  }
  for (int row = 20; row <= 25; ++row) {
    EXPECT_EQ(cells_text(row, 20, 40), std::string(40, ' ')) << row;
    EXPECT_TRUE(cells_in(row, 20, 40, window.background)) << row;
  }
  EXPECT_EQ(cells_text(22, 70, 4), "mark");
  EXPECT_TRUE(cells_in(22, 70, 4, 0x2A));
  EXPECT_EQ(window.message_row, 7);
  EXPECT_EQ(after.cursor_row, 20);
  EXPECT_EQ(after.cursor_column, 1);
}

TEST_F(PromptTest, EscapeAtTheDiskPromptEndsTheRun) {
  TypedKeys keys("\x1b");
  try {
    ask_for_disk(window, 2);
    ADD_FAILURE() << "Escape did not end the run";
  } catch (const dos::ProgramEnd& end) {
    EXPECT_EQ(end.kind, dos::ProgramEnd::Kind::closing_message);
    EXPECT_EQ(end.text, abort_message);
    EXPECT_EQ(end.status, 0);
  }
  // The cursor goes back to the start of row 20 even when the prompt ends by throwing.
  EXPECT_EQ(dos::text_screen().cursor_row, 20);
  EXPECT_EQ(dos::text_screen().cursor_column, 1);
}

TEST_F(PromptTest, OtherKeysAtTheDiskPromptsGoOn) {
  // Four bytes make three keys: y, the extended key of two bytes, and Escape. Were the 0x01 left
  // unread, the last prompt would get it instead of Escape.
  TypedKeys keys(std::string("y\0\x01\x1b", 4));
  EXPECT_NO_THROW(ask_for_disk(window, 2));
  // An extended key whose scan code is that of Escape is still no Escape.
  EXPECT_NO_THROW(ask_for_disk(window, 2));
  // This prompt hands Escape back to its caller, where ask_for_disk ends the run.
  EXPECT_EQ(ask_for_disk_or_end(window, 4), escape_key);
  EXPECT_EQ(cells_text(20, 20, 40), std::string(40, ' '));
}

std::uint32_t free_bytes_of_drive_q() {
  // Drives count from 1 for A, so Q is 17.
  const dos::FreeSpace space = dos::disk_free_space('Q' - 'A' + 1);
  return std::uint32_t{space.available_clusters} * space.sectors_per_cluster *
         space.bytes_per_sector;
}

TEST(WaitForKey, IsTheOneMomentADiskIsSwapped) {
  pty::TempDir dir;
  pty::write_file(dir / "disk1/.keep", "");
  pty::write_sized_file(dir / "disk2/FULL.DAT", 32768);
  const std::string drive = dir / "drive";
  // The drive is a link to a directory, so pointing the link elsewhere changes the disk.
  ASSERT_EQ(symlink((dir / "disk1").c_str(), drive.c_str()), 0);
  const test_support::ScopedEnv root("DSPAN_DRIVE_Q", drive);
  const test_support::ScopedEnv size("DSPAN_DRIVE_Q_SIZE", "64K");
  dos::after_key_wait();
  dos::after_key_wait();
  ASSERT_EQ(free_bytes_of_drive_q(), 65536u);

  // Another disk in the drive behind the program's back is not seen until a key is awaited.
  ASSERT_EQ(unlink(drive.c_str()), 0);
  ASSERT_EQ(symlink((dir / "disk2").c_str(), drive.c_str()), 0);
  // Disk 2 holds 32768 bytes, yet the old figure of 65536 must stand until the wait below; after
  // it, 65536 - 32768 = 32768 are free.
  EXPECT_EQ(free_bytes_of_drive_q(), 65536u);
  TypedKeys key("x");
  EXPECT_EQ(wait_for_key(), 'x');
  EXPECT_EQ(free_bytes_of_drive_q(), 32768u);
}

}  // namespace
