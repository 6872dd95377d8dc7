#ifndef DSPAN_DOS_SCREEN_TEXT_SCREEN_H_
#define DSPAN_DOS_SCREEN_TEXT_SCREEN_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dos {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;

/// One character cell: a code page 437 byte and a PC attribute byte.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

/// The virtual text screen the terminal shows.
struct TextScreen {
  std::array<Cell, std::size_t{screen_rows} * screen_columns> cells{};
  int cursor_row = 1;  ///< counted from 1
  int cursor_column = 1;
  int mode = 3;
  int columns = 80;

  const Cell& at(int row, int column) const {
    return cells[(row - 1) * screen_columns + column - 1];
  }
  Cell& at(int row, int column) { return cells[(row - 1) * screen_columns + column - 1]; }
};

/// The one screen, as the BIOS keeps it.
const TextScreen& text_screen();

/// Whether any screen operation has drawn on the virtual screen.
bool screen_touched();

/// What the mode query reports from now on; the display sets it, and tests may.
void screen_set_mode(int mode, int columns);

/// What the mode query reports: the video mode and the columns of a row.
struct ScreenMode {
  int mode;
  int columns;
};

// The BIOS video operations on the one page shown; rows and columns count from 1.
ScreenMode screen_mode();
void screen_set_cursor(int row, int column);
void screen_put_char(int character, int attribute, int count);
void screen_clear(int attribute);
void screen_scroll(int direction, int lines, int top_row, int bottom_row, int left_column,
                   int right_column, int attribute);
/// Writes `text` from `row` and `column` on, clipped at the screen's edges, never wrapped.
void screen_put_text(int row, int column, int attribute, std::string_view text);

/// Brings the terminal up to date with the screen (only what changed is drawn).
void screen_show();

}  // namespace dos

#endif  // DSPAN_DOS_SCREEN_TEXT_SCREEN_H_
