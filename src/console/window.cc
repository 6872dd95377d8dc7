#include "console/window.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "console/frame_pieces.h"
#include "dos/program_end.h"
#include "dos/screen/console_output.h"
#include "dos/screen/terminal.h"
#include "dos/screen/text_screen.h"

namespace {

constexpr int title_row = 5;
constexpr int first_message_row = 7;
constexpr int last_message_row = 18;
constexpr int cursor_home_row = 20;

/// The four attributes a class of video modes draws with.
struct WindowColours {
  std::uint8_t background, frame, text, prompt;
};

/// One class character for each video mode from 0 to 19.
constexpr std::string_view mode_classes = "****!..@.....**.*.**";

/// The colours of a class character; false for a character that names no class.
bool colours_of_class(char mode_class, WindowColours& colours) {
  switch (mode_class) {
    case '*':
      colours = {0x0F, 0x1E, 0x17, 0x4F};
      return true;
    case '@':
      colours = {0x07, 0x0F, 0x07, 0x70};
      return true;
    case '!':
      colours = {0x03, 0x03, 0x03, 0x03};
      return true;
    case '.':
      colours = {0x01, 0x01, 0x01, 0x01};
      return true;
    default:
      return false;
  }
}

/// Sets the attributes from the mode; a mode beyond the table keeps what was there.
void choose_colours(Window& window, int mode) {
  if (mode < 0 || static_cast<std::size_t>(mode) >= mode_classes.size()) {
    return;
  }
  WindowColours colours{};
  // Mode 3 finds '*' and mode 7 finds '@', for example; the mode is the index into the table.
  if (!colours_of_class(mode_classes[static_cast<std::size_t>(mode)], colours)) {
    return;
  }
  window.background = colours.background;
  window.frame = colours.frame;
  window.text = colours.text;
  window.prompt = colours.prompt;
}

void put_piece(const Window& window, int row, const FramePiece& piece) {
  dos::screen_put_text(row, window.left_column, window.frame, piece_text(piece));
}

void draw_frame(const Window& window) {
  put_piece(window, 4, top_border);
  put_piece(window, title_row, side_row);
  put_piece(window, 6, separator);
  for (int row = first_message_row; row <= last_message_row; ++row) {
    put_piece(window, row, side_row);
  }
  put_piece(window, 19, bottom_border);
}

/// Moves to the row of the next message line, scrolling the area once it is full.
void advance_message_row(Window& window) {
  // Twelve lines fill rows 7 to 18; from the thirteenth on, the area moves up one row and the new
  // line goes into row 18.
  if (window.message_row < last_message_row) {
    ++window.message_row;
    return;
  }
  // Just the 38 columns between the borders scroll, so the frame stays in place.
  dos::screen_scroll(0, 1, first_message_row, last_message_row, window.left_column + 1,
                     window.left_column + window_line_width, window.text);
  window.message_row = last_message_row;
}

/// A terminal that shows less than the window and the tallest prompt box below it hides part of
/// them, the request for a disk among them: the run goes on, but says what it needs.
void report_small_terminal() {
  constexpr int needed_columns = window_line_width + 2;
  constexpr int needed_rows = dos::screen_rows;
  const std::optional<dos::TerminalSize> size = dos::terminal_size();
  if (!size || (size->columns >= needed_columns && size->rows >= needed_rows))
    return;
  dos::report_line(dos::named_report(
      "the terminal shows " + std::to_string(size->columns) + " columns and " +
      std::to_string(size->rows) + " rows; the window and its prompt box need " +
      std::to_string(needed_columns) + " columns and " + std::to_string(needed_rows) + " rows"));
}

void finish_operation() {
  dos::screen_set_cursor(cursor_home_row, 1);
  dos::screen_show();
}

}  // namespace

int window_text_length(std::string_view text) {
  // Without a NUL, find gives npos and substr takes the whole text.
  const std::string_view shown = text.substr(0, text.find('\0'));
  return static_cast<int>(std::min(shown.size(), window_message_limit));
}

void window_open(Window& window, std::string_view title) {
  report_small_terminal();
  int title_length = window_text_length(title);
  const dos::ScreenMode shown = dos::screen_mode();
  window.left_column = shown.columns < 80 ? 1 : 20;
  choose_colours(window, shown.mode);
  window.message_row = 6;
  dos::screen_clear(window.background);
  draw_frame(window);
  title_length = std::min(title_length, window_line_width);
  if (title_length > 0) {
    dos::screen_put_text(title_row, window.left_column + 20 - title_length / 2, window.text,
                         title.substr(0, static_cast<std::size_t>(title_length)));
  }
  finish_operation();
}

void window_message(Window& window, std::string_view text) {
  int length = window_text_length(text);
  std::string_view rest = text.substr(0, static_cast<std::size_t>(std::max(length, 0)));
  while (true) {
    const int shown = std::min(window_line_width, length);
    advance_message_row(window);
    if (shown > 0) {
      dos::screen_put_text(window.message_row, window.left_column + 1, window.text,
                           rest.substr(0, static_cast<std::size_t>(shown)));
    }
    // Tested after a row is taken, so an empty text still uses one blank row, while 76 characters
    // use two rows and not a third.
    if (shown == length) {
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(shown));
    length -= shown;
  }
  finish_operation();
}
