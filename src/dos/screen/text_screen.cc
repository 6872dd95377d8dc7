#include "dos/screen/text_screen.h"
#include "dos/screen/scrolled_area.h"
#include "dos/screen/terminal.h"

#include <algorithm>

namespace dos {

namespace {

TextScreen g_screen;
bool g_touched = false;
/// The rectangle scrolled last, turned in a ring of its own until something else is written
/// across it: the window's message area scrolls once a file.
ScrolledArea g_scrolled;

constexpr int cell_count = screen_rows * screen_columns;

// The BIOS takes rows, columns, characters and attributes as bytes.
int low_byte(int value) {
  return value & 0xFF;
}

/// Writes `count` cells from linear position `start` onward, dropping what falls off the screen.
void fill_cells(int start, int count, Cell cell) {
  g_scrolled.release(g_screen);
  const int first = std::max(start, 0);
  const int end = std::min(start + std::max(count, 0), cell_count);
  for (int i = first; i < end; ++i)
    g_screen.cells[i] = cell;
  g_touched = true;
}

int screen_height(int mode) {
  return mode == 0x11 || mode == 0x12 ? 30 : 25;
}

/// Where `count` cells from `row` and `column` on are written: in the scrolled area when they
/// lie all within it, else on the screen, the area laid back first when they cross it.
Cell* cells_to_write(int row, int column, int count) {
  if (g_scrolled.contains(row, column, count))
    return g_scrolled.cells_to_write(row, column);
  if (g_scrolled.touches(row, column, count))
    g_scrolled.release(g_screen);
  return &g_screen.at(row, column);
}

}  // namespace

const TextScreen& text_screen() {
  g_scrolled.lay_on(g_screen);
  return g_screen;
}

bool screen_touched() {
  return g_touched;
}

void screen_set_mode(int mode, int columns) {
  g_screen.mode = low_byte(mode);
  g_screen.columns = low_byte(columns);
}

ScreenMode screen_mode() {
  return ScreenMode{g_screen.mode, g_screen.columns};
}

void screen_set_cursor(int row, int column) {
  g_screen.cursor_row = low_byte(row - 1) + 1;
  g_screen.cursor_column = low_byte(column - 1) + 1;
}

void screen_put_char(int character, int attribute, int count) {
  const int start = (g_screen.cursor_row - 1) * screen_columns + g_screen.cursor_column - 1;
  fill_cells(start, count,
             Cell{static_cast<std::uint8_t>(low_byte(character)),
                  static_cast<std::uint8_t>(low_byte(attribute))});
}

void screen_clear(int attribute) {
  screen_set_cursor(1, 1);
  screen_put_char(' ', attribute, cell_count);
}

void screen_scroll(int direction, int lines, int top_row, int bottom_row, int left_column,
                   int right_column, int attribute) {
  if (direction != 0 && direction != 1)
    return;
  // The BIOS keeps the rectangle on the screen.
  const int top = std::max(top_row, 1);
  const int bottom = std::min(bottom_row, screen_rows);
  const int left = std::max(left_column, 1);
  const int right = std::min(right_column, screen_columns);
  if (top > bottom || left > right)
    return;
  const ScreenRectangle rectangle{top, bottom, left, right};
  if (!g_scrolled.holds(rectangle)) {
    g_scrolled.release(g_screen);
    g_scrolled.hold(g_screen, rectangle);
  }
  const Cell blank{' ', static_cast<std::uint8_t>(low_byte(attribute))};
  g_scrolled.scroll(direction == 0, low_byte(lines), blank);
  g_touched = true;
}

void screen_put_text(int row, int column, int attribute, std::string_view text) {
  const ScreenMode shown = screen_mode();
  if (row < 1 || row > screen_height(shown.mode))
    return;
  // Never past the end of the text, nor wrapped past the right edge of the 80-column grid.
  const int width = std::min(shown.columns, screen_columns);
  const int count = std::min(width - column + 1, static_cast<int>(text.size()));
  if (count < 1 || column < 1)
    return;
  // As a character at a time would leave it: the cursor on the last character.
  screen_set_cursor(row, column + count - 1);
  g_touched = true;
  if (row > screen_rows)
    return;  // the rows below 25 of modes 11h and 12h are off the grid
  const auto shown_attribute = static_cast<std::uint8_t>(low_byte(attribute));
  Cell* const cells = cells_to_write(row, column, count);
  for (int i = 0; i < count; ++i)
    cells[i] = Cell{static_cast<std::uint8_t>(text[i]), shown_attribute};
}

void screen_show() {
  // Without a terminal nothing is drawn, and the scrolled area need not be laid for it.
  if (terminal_fd() < 0)
    return;
  terminal_show(text_screen());
}

}  // namespace dos
