/*
 * Lays out several lines as one text by padding with blanks instead of line breaks.
 */
#include "table/message_text.h"

namespace {

constexpr std::size_t message_columns = window_line_width;

}  // namespace

std::string message_lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  std::size_t left = lines.size();
  for (std::string_view line : lines) {
    text += line;
    // Text ending exactly at a window line's edge gets no padding, which would add a blank line.
    if (--left > 0 && text.size() % message_columns != 0)
      text.append(message_columns - text.size() % message_columns, ' ');
  }
  return text;
}

void show_message(Window& window, std::string_view text) {
  window_message(window, text);
}
