/*
 * Checks the framed message window by reading the simulated text screen after each call. Opening
 * it picks the position from the screen width and the colours from the mode, clears the screen and
 * draws frame and title; messages then fill rows 7 to 18 and scroll once these are full. The
 * window object carries the position, the attributes and the last message row from call to call,
 * so a window is opened before messages go into it.
 */
#include "console/window.h"

#include <gtest/gtest.h>

#include <string>

#include "console/text_fields.h"
#include "dos/screen/text_screen.h"
#include "pty/test_support.h"

namespace {

using test_support::cells_in;
using test_support::cells_text;
using test_support::frame_row;
using test_support::side_row_with;

const std::string top = frame_row(0xC9, 0xCD, 0xBB);
const std::string bottom = frame_row(0xC8, 0xCD, 0xBC);
const std::string separator = frame_row(0xC7, 0xC4, 0xB6);
const std::string side = frame_row(0xBA, ' ', 0xBA);

// Row 20 is the first row below the frame. Opening and writing messages both have to leave the
// cursor there.
void expect_cursor_home() {
  EXPECT_EQ(dos::text_screen().cursor_row, 20);
  EXPECT_EQ(dos::text_screen().cursor_column, 1);
}

TEST(WindowTextLength, CountsUpToTheFirstNulAndNoMoreThan255) {
  // The length ends at the first NUL or at 255, whichever comes first: a NUL at index 100 gives
  // 100, while one at index 256 comes too late and gives 255.
  struct Case {
    std::string text;
    int length;
  } cases[] = {
      {"", 0},
      {std::string(1, '\0'), 0},
      {"abc", 3},
      {std::string("ab\0cd", 5), 2},
      {std::string(255, 'x'), 255},
      {std::string(255, 'x') + '\0', 255},
      {std::string(256, 'x'), 255},
      {std::string(256, 'x') + '\0', 255},
      {std::string(100, 'x') + '\0' + std::string(200, 'y'), 100},
      {std::string(300, 'x'), 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_text_length(c.text), c.length) << "text of " << c.text.size();
  }
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override { dos::screen_set_mode(3, 80); }
  Window window;
};

TEST_F(WindowTest, OpenDrawsTheFrameOnAClearedScreenAt80And40Columns) {
  struct Case {
    int mode;
    int columns;
    int left;
  } cases[] = {{3, 80, 20}, {1, 40, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    dos::screen_set_mode(c.mode, c.columns);
    // Text placed before the opening makes the clearing visible; on a screen already blank the
    // check of row 2 would prove nothing.
    dos::screen_put_text(2, 5, 0x4E, "litter");
    Window fresh;
    window_open(fresh, "T");
    EXPECT_EQ(fresh.left_column, c.left);
    // message_row is the last row in use, not the next free one. It starts on the separator, row
    // 6, so the first message goes to row 7.
    EXPECT_EQ(fresh.message_row, 6);
    // All 80 cells are read in the 40-column case as well, so the clearing has to reach beyond the
    // visible width.
    EXPECT_EQ(cells_text(2, 1, 80), std::string(80, ' '));
    EXPECT_TRUE(cells_in(2, 1, 80, 0x0F));
    EXPECT_EQ(cells_text(4, c.left, 40), top);
    EXPECT_EQ(cells_text(6, c.left, 40), separator);
    for (int row = 7; row <= 18; ++row) {
      EXPECT_EQ(cells_text(row, c.left, 40), side) << row;
    }
    EXPECT_EQ(cells_text(19, c.left, 40), bottom);
    for (int row = 4; row <= 19; ++row) {
      EXPECT_TRUE(cells_in(row, c.left, 1, 0x1E) && cells_in(row, c.left + 39, 1, 0x1E)) << row;
    }
    // An empty inside carries the frame's attribute; the text attribute comes with the messages.
    EXPECT_TRUE(cells_in(12, c.left + 1, 38, 0x1E));
    EXPECT_TRUE(cells_in(20, 1, 80, 0x0F));
    expect_cursor_home();
  }
}

TEST_F(WindowTest, ModeSelectsTheAttributeClass) {
  // The expected attributes fall into four groups. Mode 7 has a set of its own, mode 4 uses 0x03
  // throughout, and modes 5, 6 and 17 use 0x01 throughout.
  struct Case {
    int mode;
    std::uint8_t background, frame, text, prompt;
  } cases[] = {
      {0, 0x0F, 0x1E, 0x17, 0x4F},  {3, 0x0F, 0x1E, 0x17, 0x4F},  {13, 0x0F, 0x1E, 0x17, 0x4F},
      {19, 0x0F, 0x1E, 0x17, 0x4F}, {7, 0x07, 0x0F, 0x07, 0x70},  {4, 0x03, 0x03, 0x03, 0x03},
      {6, 0x01, 0x01, 0x01, 0x01},  {17, 0x01, 0x01, 0x01, 0x01}, {5, 0x01, 0x01, 0x01, 0x01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    dos::screen_set_mode(c.mode, 80);
    Window fresh;
    window_open(fresh, "Title");
    EXPECT_EQ(fresh.background, c.background);
    EXPECT_EQ(fresh.frame, c.frame);
    EXPECT_EQ(fresh.text, c.text);
    EXPECT_EQ(fresh.prompt, c.prompt);
    EXPECT_TRUE(cells_in(1, 1, 80, c.background));
    EXPECT_TRUE(cells_in(4, 20, 40, c.frame));
    EXPECT_TRUE(cells_in(5, 38, 5, c.text));
  }
}

TEST_F(WindowTest, ModeBeyondTheTableKeepsTheEarlierAttributes) {
  // A mode past the table leaves the four attributes untouched. A new window therefore keeps its
  // zeros.
  for (int mode : {20, 64, 255}) {
    SCOPED_TRACE(mode);
    dos::screen_set_mode(mode, 80);
    Window fresh;
    window_open(fresh, "T");
    EXPECT_EQ(fresh.background, 0);
    EXPECT_EQ(fresh.frame, 0);
    EXPECT_EQ(fresh.text, 0);
    EXPECT_EQ(fresh.prompt, 0);

    // Opening this window in mode 7 first gives it attributes other than zero, so keeping them can
    // be told from resetting them.
    Window reopened;
    dos::screen_set_mode(7, 80);
    window_open(reopened, "T");
    dos::screen_set_mode(mode, 80);
    window_open(reopened, "T");
    EXPECT_EQ(reopened.background, 0x07);
    EXPECT_EQ(reopened.frame, 0x0F);
    EXPECT_EQ(reopened.text, 0x07);
    EXPECT_EQ(reopened.prompt, 0x70);
  }
}

TEST_F(WindowTest, TitleIsCentredAndCutTo38) {
  // The first column is 20 minus half the length, rounded down: 22 and 23 characters both start at
  // 9, and 5 characters at 18. A spare blank thus falls to the left of the title.
  struct Case {
    std::string title;
    int first_column;  // from the left border
    std::string shown;
  } cases[] = {
      {"X", 20, "X"},
      {"BelTor DSPAN ver920827", 9, "BelTor DSPAN ver920827"},
      {std::string(23, 'm'), 9, std::string(23, 'm')},
      {std::string(38, 'w'), 1, std::string(38, 'w')},
      {std::string(37, 'a') + "bcdef", 1, std::string(37, 'a') + "b"},
      {std::string("Short\0hidden", 12), 18, "Short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    for (int columns : {80, 40}) {
      dos::screen_set_mode(3, columns);
      window_open(window, c.title);
      const int left = window.left_column;
      std::string inner(38, ' ');
      // Column 1 is the first cell inside the border, which is index 0 of the inner text, hence
      // the minus one.
      inner.replace(static_cast<std::size_t>(c.first_column - 1), c.shown.size(), c.shown);
      EXPECT_EQ(cells_text(5, left, 40), side_row_with(inner));
      EXPECT_TRUE(cells_in(5, left + c.first_column, static_cast<int>(c.shown.size()), 0x17));
      EXPECT_TRUE(cells_in(5, left, 1, 0x1E));
      expect_cursor_home();
    }
  }
  dos::screen_set_mode(3, 80);
  window_open(window, "BelTor DSPAN ver920827");
  EXPECT_EQ(cells_text(5, 29, 22), "BelTor DSPAN ver920827");
}

TEST_F(WindowTest, ALongTitleShowsOneLineOfIt) {
  // The title is limited twice: its length counts up to 255, and 38 characters of that fit between
  // the borders.
  window_open(window, std::string(256, 'Q'));
  EXPECT_EQ(cells_text(5, 20, 40), side_row_with(std::string(38, 'Q')));
}

TEST_F(WindowTest, MessagesAreCutInto38ColumnLines) {
  // Lines are cut by count, not at words. The first 38 characters end with one of the two blanks
  // after "session", and the other opens the second line, so no blank is trimmed.
  const std::string largest =
      "Largest file to transfer this session  is " + number_field(1234567, 10) + " bytes long.";
  ASSERT_EQ(largest.size(), 64u);
  struct Case {
    std::string message;
    std::vector<std::string> lines;
  } cases[] = {
      {std::string(38, 'a'), {std::string(38, 'a')}},
      {std::string(38, 'a') + "b", {std::string(38, 'a'), "b"}},
      {largest, {"Largest file to transfer this session ", " is    1234567 bytes long."}},
      {"  two  blanks  ", {"  two  blanks  "}},
      {std::string(80, 'c'), {std::string(38, 'c'), std::string(38, 'c'), "cccc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    for (int columns : {80, 40}) {
      dos::screen_set_mode(3, columns);
      window_open(window, "T");
      window_message(window, c.message);
      const int rows = static_cast<int>(c.lines.size());
      EXPECT_EQ(window.message_row, 6 + rows);
      for (int i = 0; i < rows; ++i) {
        EXPECT_EQ(cells_text(7 + i, window.left_column, 40), side_row_with(c.lines[i]));
        EXPECT_TRUE(
            cells_in(7 + i, window.left_column + 1, static_cast<int>(c.lines[i].size()), 0x17));
      }
      // The row after the message must still be empty, which catches an extra line after a text of
      // exactly 38 characters.
      EXPECT_EQ(cells_text(7 + rows, window.left_column, 40), side);
      expect_cursor_home();
    }
  }
}

TEST_F(WindowTest, EmptyMessagesTakeOneEmptyLine) {
  const std::string cases[] = {"", std::string(1, '\0'), std::string("\0after", 6)};
  // A text that starts with NUL counts as empty whatever follows it.
  for (const std::string& message : cases) {
    SCOPED_TRACE(message.size());
    window_open(window, "T");
    window_message(window, "first");
    window_message(window, message);
    window_message(window, "third");
    // The messages take rows 7, 8 and 9: the empty one uses up row 8 without showing anything.
    EXPECT_EQ(window.message_row, 9);
    EXPECT_EQ(cells_text(8, 20, 40), side);
    EXPECT_EQ(cells_text(9, 21, 5), "third");
    expect_cursor_home();
  }
}

TEST_F(WindowTest, AMessageLongerThan255ShowsItsFirst255) {
  window_open(window, "T");
  window_message(window, std::string(300, 'p'));
  // 255 characters make six full lines of 38 and one of 27, seven in all, so the last stands on
  // row 6 + 7 = 13.
  EXPECT_EQ(window.message_row, 13);
  EXPECT_EQ(cells_text(13, 21, 38), std::string(27, 'p') + std::string(11, ' '));
}

TEST_F(WindowTest, ThirteenthLineScrollsTheMessageArea) {
  window_open(window, "Title");
  // Twelve lines fill rows 7 to 18 exactly, and the area must not scroll before the thirteenth.
  for (int i = 1; i <= 12; ++i) {
    window_message(window, "line " + std::to_string(i));
    EXPECT_EQ(window.message_row, 6 + i);
  }
  EXPECT_EQ(cells_text(7, 21, 6), "line 1");
  EXPECT_EQ(cells_text(18, 21, 7), "line 12");

  window_message(window, "line 13");
  // Once the area is full, message_row stays at 18 and the text moves up instead.
  EXPECT_EQ(window.message_row, 18);
  for (int row = 7; row <= 18; ++row) {
    const std::string expected = "line " + std::to_string(row - 5);
    EXPECT_EQ(cells_text(row, 20, 40), side_row_with(expected)) << row;
  }
  // The frame and the title stay where they are.
  EXPECT_EQ(cells_text(4, 20, 40), top);
  EXPECT_EQ(cells_text(6, 20, 40), separator);
  EXPECT_EQ(cells_text(19, 20, 40), bottom);
  EXPECT_EQ(cells_text(5, 38, 5), "Title");

  // A message of two lines past the full area scrolls twice.
  window_message(window, std::string(38, 'A') + "B");
  EXPECT_EQ(cells_text(17, 20, 40), side_row_with(std::string(38, 'A')));
  EXPECT_EQ(cells_text(18, 20, 40), side_row_with("B"));
  EXPECT_EQ(cells_text(16, 21, 7), "line 13");
  // Columns 22 to 58 follow the single B. A line that scrolling brings in has the text attribute
  // over its blanks, unlike the inside of a newly opened window.
  EXPECT_TRUE(cells_in(18, 22, 37, 0x17));
  expect_cursor_home();
}

}  // namespace
