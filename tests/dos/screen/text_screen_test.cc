/*
 * Tests the text screen that stands in for the BIOS video calls: mode, cursor, clearing, single
 * characters, strings and scrolling. The dos::screen_ functions all change one shared screen, and
 * the tests look at it through text_screen(), so the fixture resets it before each test. Tables of
 * cases cover the clipping of text and the scrolling of rectangles. A last test runs thousands of
 * random operations on both the screen and a simple model, and the two must agree.
 */
#include "dos/screen/text_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <string_view>

namespace {

using dos::text_screen;

/// Row `row` of the screen as text, from `column` on, `width` characters.
std::string row_text(int row, int column = 1, int width = dos::screen_columns) {
  std::string text;
  // Stops at the last column, so the default width gives the rest of the row: from column 75 on,
  // six characters.
  for (int c = column; c < column + width && c <= dos::screen_columns; ++c)
    text += static_cast<char>(text_screen().at(row, c).character);
  return text;
}

/// Starts every test on a blank 80 x 25 colour screen.
class TextScreenTest : public ::testing::Test {
 protected:
  // The screen outlives each test, and a test may leave a narrow mode behind that would clip the
  // next one's text. Clearing also homes the cursor and gives every cell the 0x07 blank that later
  // checks take as untouched.
  void SetUp() override {
    dos::screen_set_mode(3, 80);
    dos::screen_clear(0x07);
  }
};

TEST_F(TextScreenTest, ModeQueryReportsWhatWasSet) {
  dos::screen_set_mode(7, 80);
  EXPECT_EQ(dos::screen_mode().mode, 7);
  EXPECT_EQ(dos::screen_mode().columns, 80);
  // The column count is reported as it was given, even one that does not belong to the mode.
  dos::screen_set_mode(1, 64);
  EXPECT_EQ(dos::screen_mode().mode, 1);
  EXPECT_EQ(dos::screen_mode().columns, 64);
}

TEST_F(TextScreenTest, ClearBlanksEveryCellInTheAttributeAndHomesTheCursor) {
  // Moves the cursor and writes first, so that there is something for the clear to undo.
  dos::screen_set_cursor(12, 30);
  dos::screen_put_char('X', 0x4E, 5);
  dos::screen_clear(0x1F);
  EXPECT_EQ(text_screen().cursor_row, 1);
  EXPECT_EQ(text_screen().cursor_column, 1);
  for (const dos::Cell& cell : text_screen().cells)
    ASSERT_EQ(cell, (dos::Cell{' ', 0x1F}));
}

TEST_F(TextScreenTest, PutCharWritesFromTheCursorWithoutMovingIt) {
  // Of five cells from column 78, three fill row 3 and two go on into row 4. The character 0x1CD
  // is cut to 0xCD.
  dos::screen_set_cursor(3, 78);
  dos::screen_put_char(0x1CD, 0x1E, 5);  // only the low byte is the character
  EXPECT_EQ(text_screen().cursor_row, 3);
  EXPECT_EQ(text_screen().cursor_column, 78);
  // The BIOS writes on through the end of the row into the next one.
  EXPECT_EQ(text_screen().at(3, 77), (dos::Cell{' ', 0x07}));
  for (int column : {78, 79, 80})
    EXPECT_EQ(text_screen().at(3, column), (dos::Cell{0xCD, 0x1E}));
  EXPECT_EQ(text_screen().at(4, 1), (dos::Cell{0xCD, 0x1E}));
  EXPECT_EQ(text_screen().at(4, 2), (dos::Cell{0xCD, 0x1E}));
  EXPECT_EQ(text_screen().at(4, 3), (dos::Cell{' ', 0x07}));
}

// From column 79 of the last row only two of the 100 cells exist. The check of row 1 shows that
// the rest are dropped and do not wrap to the top.
TEST_F(TextScreenTest, PutCharStopsAtTheEndOfTheScreen) {
  dos::screen_set_cursor(25, 79);
  dos::screen_put_char('Z', 0x70, 100);
  EXPECT_EQ(text_screen().at(25, 78).character, ' ');
  EXPECT_EQ(text_screen().at(25, 79).character, 'Z');
  EXPECT_EQ(text_screen().at(25, 80).character, 'Z');
  EXPECT_EQ(text_screen().at(1, 1).character, ' ');
}

TEST_F(TextScreenTest, PutCharOffTheScreenOrOfNoCellsChangesNothing) {
  // A copy, not a reference, so it keeps the cells as they were. Only the cells are compared,
  // since setting the cursor is meant to move it.
  const dos::TextScreen before = text_screen();
  dos::screen_set_cursor(30, 1);  // a row that only modes 11h and 12h have
  dos::screen_put_char('A', 0x07, 10);
  dos::screen_set_cursor(1, 1);
  dos::screen_put_char('C', 0x07, 0);
  EXPECT_EQ(text_screen().cells, before.cells);
}

struct PutTextCase {
  const char* name;
  int mode;
  int columns;
  int row;
  int column;
  std::string_view text;
  std::string_view expected_row;  ///< the row's characters from `column` on, when written
  int written;                    ///< how many characters reach the screen
};

/// The test name of a table row.
template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& row) {
  return row.param.name;
}

// Joins the blank-screen fixture with a table row, so each case starts from the same cells.
class PutTextTest : public TextScreenTest, public ::testing::WithParamInterface<PutTextCase> {};

// Unlike a run of one character, a string is clipped at the end of its row and moves the cursor.
TEST_P(PutTextTest, ClipsAsTheBiosDoes) {
  const PutTextCase& c = GetParam();
  dos::screen_set_mode(c.mode, c.columns);
  dos::screen_put_text(c.row, c.column, 0x1E, c.text);
  // Counts over the whole screen, so a character that strays into another row is noticed. The text
  // is written in 0x1E, so even a written space would differ from the untouched cells.
  int changed = 0;
  for (const dos::Cell& cell : text_screen().cells)
    changed += cell != dos::Cell{' ', 0x07};
  EXPECT_EQ(changed, c.written);
  if (c.written > 0) {
    EXPECT_EQ(row_text(c.row, c.column, c.written), c.expected_row);
    EXPECT_EQ(text_screen().at(c.row, c.column).attribute, 0x1E);
    // The cursor is left on the last character written.
    EXPECT_EQ(text_screen().cursor_row, c.row);
    EXPECT_EQ(text_screen().cursor_column, c.column + c.written - 1);
  }
}

constexpr std::string_view forty = "0123456789ABCDEFGHIJ0123456789abcdefghij";

// The clipped lengths are the columns left, counting the first: 80 - 60 + 1 = 21 at column 60, and
// 40 - 30 + 1 = 11 on the narrow screen. A reported width of 132 does not widen the grid of 80, so
// column 75 still leaves 6. Text that starts outside the screen is dropped whole, even when part
// of it would reach in, as at column -3.
INSTANTIATE_TEST_SUITE_P(
    Cases, PutTextTest,
    ::testing::Values(
        PutTextCase{"whole_text", 3, 80, 5, 29, "BelTor", "BelTor", 6},
        PutTextCase{"first_characters", 3, 80, 5, 1, "Bel", "Bel", 3},
        PutTextCase{"empty_text", 3, 80, 5, 1, "", "", 0},
        PutTextCase{"row_zero", 3, 80, 0, 1, "BelTor", "", 0},
        PutTextCase{"row_26_in_mode_3", 3, 80, 26, 1, "BelTor", "", 0},
        PutTextCase{"row_25_in_mode_3", 3, 80, 25, 75, "BelTor", "BelTor", 6},
        PutTextCase{"row_30_in_mode_12h_is_off_the_grid", 0x12, 80, 30, 1, "BelTor", "", 0},
        PutTextCase{"column_zero", 3, 80, 5, 0, "BelTor", "", 0},
        PutTextCase{"column_negative", 3, 80, 5, -3, "BelTor", "", 0},
        PutTextCase{"forty_from_column_60", 3, 80, 7, 60, forty, forty.substr(0, 21), 21},
        PutTextCase{"column_past_the_edge", 3, 80, 7, 81, forty, "", 0},
        PutTextCase{"narrow_screen_clips_at_its_width", 1, 40, 7, 30, forty, forty.substr(0, 11),
                    11},
        PutTextCase{"wide_report_still_never_wraps", 3, 132, 7, 75, forty, forty.substr(0, 6), 6}),
    case_name<PutTextCase>);

// The counterpart of the row 30 case above: the mode may have more rows, but the grid ends at 25.
TEST_F(TextScreenTest, PutTextInMode12hWritesRowsUpTo25) {
  dos::screen_set_mode(0x12, 80);
  dos::screen_put_text(25, 1, 0x0F, "end");
  EXPECT_EQ(row_text(25, 1, 3), "end");
  EXPECT_EQ(text_screen().cursor_row, 25);
}

// Each call must use the width in force at that moment. On 80 columns all 40 characters fit from
// column 35; on 40 columns only 40 - 35 + 1 = 6 do, and the two cells after them stay blank.
TEST_F(TextScreenTest, PutTextFollowsTheModeQueriedAfresh) {
  dos::screen_put_text(2, 35, 0x07, forty);
  EXPECT_EQ(row_text(2, 35, 40), forty);
  dos::screen_set_mode(1, 40);
  dos::screen_put_text(3, 35, 0x07, forty);
  EXPECT_EQ(row_text(3, 35, 8), std::string(forty.substr(0, 6)) + "  ");
}

/// Fills rows 1 to 25 with 'A' + row - 1 in columns 1 to 80.
void letter_rows() {
  // Each row gets its own letter, A in row 1 to Y in row 25, so a cell shows which row it came
  // from.
  for (int row = 1; row <= 25; ++row) {
    dos::screen_set_cursor(row, 1);
    dos::screen_put_char('A' + row - 1, 0x07, 80);
  }
}

struct ScrollCase {
  const char* name;
  // 0 scrolls up and 1 scrolls down.
  int direction;
  // 0, or more lines than the rectangle is high, blanks all of it.
  int lines;
  /// Rows 6 to 11 of columns 11 to 20 afterwards ('.' a freed blank in 1Fh); rows 7 to 10 and
  /// columns 11 to 20 form the rectangle.
  std::array<std::string_view, 6> expected;
};

class ScrollTest : public TextScreenTest, public ::testing::WithParamInterface<ScrollCase> {};

// Reads one row above and one below the rectangle as well, and one column on either side, so a
// scroll that reaches too far fails.
TEST_P(ScrollTest, MovesTheRectangleAndBlanksFreedLines) {
  const ScrollCase& c = GetParam();
  letter_rows();
  dos::screen_scroll(c.direction, c.lines, 7, 10, 11, 20, 0x1F);
  for (int i = 0; i < 6; ++i) {
    const int row = 6 + i;
    std::string shown;
    for (int column = 11; column <= 20; ++column) {
      const dos::Cell& cell = text_screen().at(row, column);
      // The dot stands only for a blank in the new attribute. A blank in another attribute would
      // show as a space and not match.
      shown += cell == dos::Cell{' ', 0x1F} ? '.' : static_cast<char>(cell.character);
    }
    EXPECT_EQ(shown, c.expected[i]) << "row " << row;
    // Outside the rectangle the row stays as it was.
    EXPECT_EQ(text_screen().at(row, 10).character, 'A' + row - 1);
    EXPECT_EQ(text_screen().at(row, 21).character, 'A' + row - 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollTest,
                         ::testing::Values(ScrollCase{"up_one",
                                                      0,
                                                      1,
                                                      {"FFFFFFFFFF", "HHHHHHHHHH", "IIIIIIIIII",
                                                       "JJJJJJJJJJ", "..........", "KKKKKKKKKK"}},
                                           ScrollCase{"up_three",
                                                      0,
                                                      3,
                                                      {"FFFFFFFFFF", "JJJJJJJJJJ", "..........",
                                                       "..........", "..........", "KKKKKKKKKK"}},
                                           ScrollCase{"down_one",
                                                      1,
                                                      1,
                                                      {"FFFFFFFFFF", "..........", "GGGGGGGGGG",
                                                       "HHHHHHHHHH", "IIIIIIIIII", "KKKKKKKKKK"}},
                                           ScrollCase{"down_two",
                                                      1,
                                                      2,
                                                      {"FFFFFFFFFF", "..........", "..........",
                                                       "GGGGGGGGGG", "HHHHHHHHHH", "KKKKKKKKKK"}},
                                           ScrollCase{"zero_lines_blanks_all",
                                                      0,
                                                      0,
                                                      {"FFFFFFFFFF", "..........", "..........",
                                                       "..........", "..........", "KKKKKKKKKK"}},
                                           ScrollCase{"more_lines_than_height_blanks_all",
                                                      1,
                                                      5,
                                                      {"FFFFFFFFFF", "..........", "..........",
                                                       "..........", "..........", "KKKKKKKKKK"}},
                                           ScrollCase{"height_exactly_blanks_all",
                                                      0,
                                                      4,
                                                      {"FFFFFFFFFF", "..........", "..........",
                                                       "..........", "..........", "KKKKKKKKKK"}}),
                         case_name<ScrollCase>);

TEST_F(TextScreenTest, ScrollKeepsToTheScreenAndIgnoresAnEmptyRectangle) {
  letter_rows();
  // Row 25's Y moves up to row 24 and row 25 is freed, but only from column 75 on; column 74 keeps
  // its X.
  dos::screen_scroll(0, 1, 24, 40, 75, 99, 0x1F);  // clipped to rows 24-25, columns 75-80
  EXPECT_EQ(text_screen().at(24, 75).character, 'Y');
  EXPECT_EQ(text_screen().at(25, 80), (dos::Cell{' ', 0x1F}));
  EXPECT_EQ(text_screen().at(24, 74).character, 'X');
  const dos::TextScreen before = text_screen();
  // The top row lies below the bottom one here, and in the next call the left column lies right of
  // the right one.
  dos::screen_scroll(0, 1, 10, 9, 1, 80, 0x1F);
  dos::screen_scroll(0, 1, 1, 25, 30, 29, 0x1F);
  dos::screen_scroll(2, 1, 1, 25, 1, 80, 0x1F);  // not a scroll function
  EXPECT_EQ(text_screen().cells, before.cells);
}

/// The screen as a plain grid of cells, every cell moved where it goes at once: what the BIOS
/// operations must leave, however the screen keeps its cells.
struct PlainScreen {
  std::array<dos::Cell, std::size_t{dos::screen_rows} * dos::screen_columns> cells{};

  // Rows and columns count from 1 and the cells lie row by row: (1, 1) is index 0 and (2, 1) is
  // index 80. Nothing is checked, so callers must stay on the screen.
  dos::Cell& at(int row, int column) {
    return cells[static_cast<std::size_t>((row - 1) * dos::screen_columns + column - 1)];
  }
  void put_text(int row, int column, std::uint8_t attribute, std::string_view text) {
    // Cuts the text at the last column: 45 characters from column 60 leave 21. The model keeps no
    // cursor, and the row must be valid.
    const int count = std::min(dos::screen_columns - column + 1, static_cast<int>(text.size()));
    for (int i = 0; i < count; ++i)
      at(row, column + i) = dos::Cell{static_cast<std::uint8_t>(text[i]), attribute};
  }
  void put_char(int row, int column, std::uint8_t attribute, int count) {
    // Works on the flat index, so a run passes from one row into the next by itself and is cut
    // only at the last cell.
    const int start = (row - 1) * dos::screen_columns + column - 1;
    const int end = std::min(start + count, static_cast<int>(cells.size()));
    for (int i = start; i < end; ++i)
      cells[static_cast<std::size_t>(i)] = dos::Cell{'#', attribute};
  }
  void scroll(bool up, int lines, int top, int bottom, int left, int right, std::uint8_t blank) {
    const int height = bottom - top + 1;
    // With the full height, every source row falls outside the rectangle, so the loop below blanks
    // all of it.
    if (lines == 0 || lines > height)
      lines = height;
    for (int step = 0; step < height; ++step) {
      // Rows are moved in place, so the order matters: going up starts at the top and going down
      // at the bottom, and each row is read before it is overwritten. For rows 7 to 10 up by one,
      // row 7 takes row 8, and row 10 would take row 11, which is outside, and becomes blank.
      const int row = up ? top + step : bottom - step;
      const int source = up ? row + lines : row - lines;
      const bool from_inside = up ? source <= bottom : source >= top;
      for (int column = left; column <= right; ++column)
        at(row, column) = from_inside ? at(source, column) : dos::Cell{' ', blank};
    }
  }
};

TEST_F(TextScreenTest, ScrollsAndWritesInAnyOrderLeaveWhatAPlainScreenWould) {
  // Mostly the message area's scroll and line, mixed with other rectangles, texts across the
  // area's edges and writes over it, the screen read only now and then.
  PlainScreen plain;
  for (dos::Cell& cell : plain.cells)
    cell = dos::Cell{' ', 0x07};
  // The fixed seed repeats the same sequence in each run with the same library, so a failing step
  // can be found again.
  std::mt19937 random(1987);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int step = 0; step < 3000; ++step) {
    // The letter changes with each step, so a line that ends up in the wrong row differs from its
    // neighbours.
    const std::string text(static_cast<std::size_t>(pick(1, 45)),
                           static_cast<char>('A' + step % 26));
    const auto attribute = static_cast<std::uint8_t>(pick(1, 0x7F));
    // Of ten equal picks, one is a free scroll, one a run of characters, two are texts, and six
    // fall to the default, the message area.
    switch (pick(0, 9)) {
      case 0: {
        const int top = pick(1, 25);
        const int left = pick(1, 80);
        // Drawn from top on, as right is from left, so the rectangle is never empty.
        const int bottom = pick(top, 25);
        const int right = pick(left, 80);
        const bool up = pick(0, 1) == 0;
        // Includes 0 and counts above a small rectangle's height, both of which blank it.
        const int lines = pick(0, 6);
        dos::screen_scroll(up ? 0 : 1, lines, top, bottom, left, right, attribute);
        plain.scroll(up, lines, top, bottom, left, right, attribute);
        break;
      }
      case 1: {
        const int row = pick(1, 25);
        const int column = pick(1, 80);
        // Up to 90 cells always reach past a row's end when more than 80, and near the bottom they
        // run into the end of the screen.
        const int count = pick(1, 90);
        dos::screen_set_cursor(row, column);
        dos::screen_put_char('#', attribute, count);
        plain.put_char(row, column, attribute, count);
        break;
      }
      case 2:
      case 3: {
        // These ranges lie around the message area of rows 7 to 18 and columns 21 to 58, so texts
        // start inside and outside it and cross its edges.
        const int row = pick(5, 20);
        const int column = pick(15, 60);
        dos::screen_put_text(row, column, attribute, text);
        plain.put_text(row, column, attribute, text);
        break;
      }
      default:
        dos::screen_scroll(0, 1, 7, 18, 21, 58, 0x17);
        plain.scroll(true, 1, 7, 18, 21, 58, 0x17);
        // Writes the line that the scroll has just freed, cut to the area's width of 58 - 21 + 1 =
        // 38.
        dos::screen_put_text(18, 21, 0x17, text.substr(0, 38));
        plain.put_text(18, 21, 0x17, text.substr(0, 38));
    }
    // Compares after about one step in four, so that several operations pile up between reads. The
    // assertion stops at the first difference, before later steps can hide it.
    if (pick(0, 3) == 0) {
      ASSERT_EQ(text_screen().cells, plain.cells) << "after step " << step;
    }
  }
  // The last steps may have gone without a comparison.
  EXPECT_EQ(text_screen().cells, plain.cells);
}

}  // namespace
