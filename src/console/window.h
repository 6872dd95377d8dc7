#ifndef DSPAN_CONSOLE_WINDOW_H_
#define DSPAN_CONSOLE_WINDOW_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

/// The columns of one line of the window's message area and of the prompt box.
inline constexpr int window_line_width = 38;

/// The most characters a window text shows.
inline constexpr std::size_t window_message_limit = 255;

/// The framed window's state, one for the whole run; the prompt box shares it.
struct Window {
  int left_column = 0;
  std::uint8_t background = 0;
  std::uint8_t frame = 0;
  std::uint8_t text = 0;
  std::uint8_t prompt = 0;
  int message_row = 0;  ///< row of the latest message line: 6 after opening, then 7 to 18
};

/// How much of `text` a window operation shows: up to its first NUL, and no more than
/// window_message_limit characters of a longer text.
int window_text_length(std::string_view text);

/// Clears the screen and draws the window with `title` (at most one line shown).
void window_open(Window& window, std::string_view title);

/// Shows `text` in lines of the window's width in the message area, scrolling from the 13th line
/// on.
void window_message(Window& window, std::string_view text);

#endif  // DSPAN_CONSOLE_WINDOW_H_
