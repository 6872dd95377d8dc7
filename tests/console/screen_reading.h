#ifndef DSPAN_TESTS_CONSOLE_SCREEN_READING_H_
#define DSPAN_TESTS_CONSOLE_SCREEN_READING_H_

#include <cstdint>
#include <string>

#include "dos/text_screen.h"

namespace screen_reading {

/// The characters of `count` cells of `row` from `column` on.
inline std::string cells_text(int row, int column, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text.push_back(static_cast<char>(dos::text_screen().at(row, column + i).character));
  }
  return text;
}

/// True when every one of `count` cells of `row` from `column` on has `attribute`.
inline bool cells_in(int row, int column, int count, std::uint8_t attribute) {
  for (int i = 0; i < count; ++i) {
    if (dos::text_screen().at(row, column + i).attribute != attribute) {
      return false;
    }
  }
  return true;
}

/// A 40-column frame row: `left`, 38 × `fill`, `right`, as code page 437 bytes.
inline std::string frame_row(unsigned char left, unsigned char fill, unsigned char right) {
  return std::string(1, static_cast<char>(left)) + std::string(38, static_cast<char>(fill)) +
         std::string(1, static_cast<char>(right));
}

/// A side row holding `text` (blank-padded) between its two borders.
inline std::string side_row_with(const std::string& text) {
  std::string row = frame_row(0xBA, ' ', 0xBA);
  row.replace(1, text.size(), text);
  return row;
}

}  // namespace screen_reading

#endif  // DSPAN_TESTS_CONSOLE_SCREEN_READING_H_
