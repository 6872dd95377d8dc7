/*
 * Compares the exact escape sequences that dos::render_screen and dos::attribute_sgr return.
 * Passing no previous screen asks for a full draw that clears first; passing one asks for just the
 * differing cells, with a cursor move where a run breaks and a new SGR where the attribute
 * changes. Either way the output ends by placing the cursor. RenderStyle selects the glyph set,
 * the colour mapping and how much of the grid is visible, and the last test sends all 256
 * character codes through both glyph sets.
 */
#include "dos/screen/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using dos::Cell;
using dos::RenderStyle;
using dos::TextScreen;

/// A blank screen with the cursor where the window leaves it.
TextScreen blank_screen() {
  TextScreen screen;
  screen.cursor_row = 20;
  screen.cursor_column = 1;
  return screen;
}

// Writes along a single row with no wrapping, so the caller keeps the text inside the row.
void put(TextScreen& screen, int row, int column, std::string_view text, std::uint8_t attribute) {
  for (char c : text)
    screen.at(row, column++) = Cell{static_cast<std::uint8_t>(c), attribute};
}

TEST(RenderScreen, FirstDrawClearsThenDrawsEveryVisibleCell) {
  TextScreen screen = blank_screen();
  put(screen, 1, 2, "x", 0x1E);
  screen.cursor_row = 2;
  screen.cursor_column = 3;
  const RenderStyle small{.utf8 = true, .monochrome = false, .columns = 3, .rows = 2};
  // Clearing has homed the cursor, so row 1 needs no move. Attribute 1Eh gives 93 for foreground
  // Eh and 44 for background 1. Row 2 needs a move but no SGR, because 07h is still in force from
  // the last cell of row 1.
  EXPECT_EQ(dos::render_screen(nullptr, screen, small),
            "\x1b[H\x1b[2J"
            "\x1b[0;37;40m \x1b[0;93;44mx\x1b[0;37;40m "
            "\x1b[2;1H   "
            "\x1b[2;3H");
}

TEST(RenderScreen, FirstDrawOfAFullScreenHasOneSgrAndOneMovePerRow) {
  const std::string out = dos::render_screen(nullptr, blank_screen(), RenderStyle{});
  ASSERT_TRUE(out.starts_with("\x1b[H\x1b[2J\x1b[0;37;40m"));
  EXPECT_TRUE(out.ends_with(std::string(80, ' ') + "\x1b[20;1H"));
  // All cells share attribute 07h, so a single SGR serves the whole screen.
  EXPECT_EQ(std::count(out.begin(), out.end(), 'm'), 1);
  // One H homes the cursor for the clear, 24 start rows 2 to 25, and one places the cursor at the
  // end.
  EXPECT_EQ(std::count(out.begin(), out.end(), 'H'), 1 + 24 + 1);
  // 80 columns by 25 rows; the escape sequences themselves contain no spaces.
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 2000);
}

// One update: the changes are applied to a copy of the blank screen, and the expected string is
// the full output for going from the blank screen to that copy.
struct DiffCase {
  const char* name;
  std::vector<std::pair<std::pair<int, int>, Cell>> changes;  ///< (row, column) -> cell
  RenderStyle style;
  std::string_view expected;
};

class RenderDiffTest : public ::testing::TestWithParam<DiffCase> {};

TEST_P(RenderDiffTest, DrawsOnlyWhatChanged) {
  const DiffCase& c = GetParam();
  const TextScreen before = blank_screen();
  TextScreen after = before;
  for (const auto& [where, cell] : c.changes)
    after.at(where.first, where.second) = cell;
  // Both screens have the cursor at row 20, column 1, yet the final move is expected even when
  // nothing differs.
  EXPECT_EQ(dos::render_screen(&before, after, c.style), c.expected);
}

const RenderStyle colour{};
const RenderStyle ascii{.utf8 = false, .monochrome = false, .columns = 80, .rows = 25};
const RenderStyle mono{.utf8 = true, .monochrome = true, .columns = 80, .rows = 25};
const RenderStyle narrow{.utf8 = true, .monochrome = false, .columns = 40, .rows = 25};
const RenderStyle short_terminal{.utf8 = true, .monochrome = false, .columns = 80, .rows = 10};
const RenderStyle wide{.utf8 = true, .monochrome = false, .columns = 120, .rows = 40};

// Column 80 is followed by an explicit move to the next row instead of relying on the terminal to
// wrap. Code C9h becomes the three UTF-8 bytes of a double-line corner, or a plus sign in ASCII.
// Cells beyond the terminal's size are dropped, and on 10 rows the cursor of row 20 is held at row
// 10. A terminal larger than the grid changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderDiffTest,
    ::testing::Values(
        DiffCase{"unchanged_moves_only_the_cursor", {}, colour, "\x1b[20;1H"},
        DiffCase{
            "one_cell", {{{5, 10}, {'A', 0x1E}}}, colour, "\x1b[5;10H\x1b[0;93;44mA\x1b[20;1H"},
        DiffCase{"a_run_shares_one_sgr",
                 {{{5, 10}, {'A', 0x1E}}, {{5, 11}, {'B', 0x1E}}, {{5, 12}, {'C', 0x17}}},
                 colour,
                 "\x1b[5;10H\x1b[0;93;44mAB\x1b[0;37;44mC\x1b[20;1H"},
        DiffCase{"a_gap_moves_but_keeps_the_attribute",
                 {{{5, 10}, {'A', 0x1E}}, {{5, 20}, {'B', 0x1E}}},
                 colour,
                 "\x1b[5;10H\x1b[0;93;44mA\x1b[5;20HB\x1b[20;1H"},
        DiffCase{"attribute_change_alone_redraws",
                 {{{3, 1}, {' ', 0x70}}},
                 colour,
                 "\x1b[3;1H\x1b[0;30;47m \x1b[20;1H"},
        DiffCase{"no_wrap_from_the_last_column",
                 {{{5, 80}, {'A', 0x07}}, {{6, 1}, {'B', 0x07}}},
                 colour,
                 "\x1b[5;80H\x1b[0;37;40mA\x1b[6;1HB\x1b[20;1H"},
        DiffCase{"utf8_box_glyph",
                 {{{4, 20}, {0xC9, 0x1E}}},
                 colour,
                 "\x1b[4;20H\x1b[0;93;44m\xe2\x95\x94\x1b[20;1H"},
        DiffCase{"ascii_box_glyph",
                 {{{4, 20}, {0xC9, 0x1E}}},
                 ascii,
                 "\x1b[4;20H\x1b[0;93;44m+\x1b[20;1H"},
        DiffCase{"mono_reverse", {{{21, 2}, {'Y', 0x70}}}, mono, "\x1b[21;2H\x1b[0;7mY\x1b[20;1H"},
        DiffCase{"narrow_leaves_out_what_is_beyond",
                 {{{5, 40}, {'A', 0x07}}, {{5, 41}, {'B', 0x07}}, {{6, 1}, {'C', 0x07}}},
                 narrow,
                 "\x1b[5;40H\x1b[0;37;40mA\x1b[6;1HC\x1b[20;1H"},
        DiffCase{"short_terminal_leaves_out_rows_and_keeps_the_cursor_on_it",
                 {{{10, 1}, {'A', 0x07}}, {{11, 1}, {'B', 0x07}}},
                 short_terminal,
                 "\x1b[10;1H\x1b[0;37;40mA\x1b[10;1H"},
        DiffCase{"wide_terminal_draws_only_the_grid",
                 {{{25, 80}, {'Z', 0x4F}}},
                 wide,
                 "\x1b[25;80H\x1b[0;97;41mZ\x1b[20;1H"}),
    [](const ::testing::TestParamInfo<DiffCase>& row) { return std::string(row.param.name); });

struct SgrCase {
  std::uint8_t attribute;
  bool monochrome;
  std::string_view expected;
};

// PC attributes hold blue in bit 0 and red in bit 2, while ANSI colours number them the other way
// round, so 01h gives 34 and 04h gives 31. Bit 3 of either half selects the bright range: CFh
// gives 97 on 101. In monochrome, bit 3 means bold, 01h and 09h underline, and the cases with a
// non-zero background, such as 1Eh, use reverse video.
TEST(AttributeSgr, MapsThePcPaletteAndTheMonochromeAdapter) {
  const SgrCase cases[] = {
      {0x00, false, "\x1b[0;30;40m"},  {0x01, false, "\x1b[0;34;40m"},
      {0x02, false, "\x1b[0;32;40m"},  {0x03, false, "\x1b[0;36;40m"},
      {0x04, false, "\x1b[0;31;40m"},  {0x05, false, "\x1b[0;35;40m"},
      {0x06, false, "\x1b[0;33;40m"},  {0x07, false, "\x1b[0;37;40m"},
      {0x08, false, "\x1b[0;90;40m"},  {0x09, false, "\x1b[0;94;40m"},
      {0x0A, false, "\x1b[0;92;40m"},  {0x0B, false, "\x1b[0;96;40m"},
      {0x0C, false, "\x1b[0;91;40m"},  {0x0D, false, "\x1b[0;95;40m"},
      {0x0E, false, "\x1b[0;93;40m"},  {0x0F, false, "\x1b[0;97;40m"},
      {0x10, false, "\x1b[0;30;44m"},  {0x40, false, "\x1b[0;30;41m"},
      {0x60, false, "\x1b[0;30;43m"},  {0x30, false, "\x1b[0;30;46m"},
      {0x80, false, "\x1b[0;30;100m"}, {0xCF, false, "\x1b[0;97;101m"},
      {0xF0, false, "\x1b[0;30;107m"}, {0x07, true, "\x1b[0m"},
      {0x0F, true, "\x1b[0;1m"},       {0x70, true, "\x1b[0;7m"},
      {0x01, true, "\x1b[0;4m"},       {0x09, true, "\x1b[0;1;4m"},
      {0x78, true, "\x1b[0;1;7m"},     {0x1E, true, "\x1b[0;1;7m"},
  };
  for (const SgrCase& c : cases)
    EXPECT_EQ(dos::attribute_sgr(c.attribute, c.monochrome), c.expected)
        << "attribute " << int(c.attribute) << (c.monochrome ? " mono" : "");
}

/// The output with every CSI sequence taken out.
std::string without_control_sequences(std::string_view out) {
  std::string rest;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // An ESC not followed by a bracket is kept in the result, so a raw one coming from a cell
    // still fails the check on control bytes.
    if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
      // Steps over the bracket first, because it lies within the range of final bytes and would
      // end the scan at once.
      i += 2;
      while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E))
        ++i;
      // The loop's own increment then passes the final byte, such as the H of a cursor move.
      continue;
    }
    rest += out[i];
  }
  return rest;
}

TEST(RenderScreen, NoByteReachesTheTerminalAsAControlCharacter) {
  TextScreen screen = blank_screen();
  // Fills rows 1 to 3 and the first 16 columns of row 4; code 255 lands at row 4, column 16. Code
  // 1Bh is followed by 1Ch, not a bracket, so a raw escape could not be mistaken for a sequence
  // and stripped.
  for (int byte = 0; byte < 256; ++byte)
    screen.at(1 + byte / 80, 1 + byte % 80).character = static_cast<std::uint8_t>(byte);
  for (const bool utf8 : {true, false}) {
    const std::string shown =
        without_control_sequences(dos::render_screen(nullptr, screen, RenderStyle{.utf8 = utf8}));
    ASSERT_EQ(shown.find("\x1b[H"), std::string::npos);
    for (const char c : shown) {
      // Where char is signed, UTF-8 bytes from 80h up are negative and would wrongly count as
      // below 20h without this cast.
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "raw control byte " << int(byte);
      // UTF-8 output may hold bytes from 80h up as parts of glyphs, so this limit applies to ASCII
      // output alone.
      if (!utf8) {
        EXPECT_LT(byte, 0x80) << "non-ASCII byte in ASCII output";
      }
    }
  }
}

}  // namespace
