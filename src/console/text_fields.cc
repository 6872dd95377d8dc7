/*
 * Fits numbers and texts into fixed columns; a negative width counts as zero.
 */
#include "console/text_fields.h"

#include <algorithm>

std::string number_field(std::int64_t value, int width) {
  const std::size_t columns = static_cast<std::size_t>(std::max(width, 0));
  std::string digits = std::to_string(value);
  // In 3 columns, 12 becomes a blank and "12", -12 just fits, and 1234 becomes "***".
  if (digits.size() > columns) {
    return std::string(columns, '*');
  }
  return std::string(columns - digits.size(), ' ') + digits;
}

std::string padded(std::string_view text, int width) {
  std::string result(text);
  const std::size_t columns = static_cast<std::size_t>(std::max(width, 0));
  if (result.size() < columns) {
    result.append(columns - result.size(), ' ');
  }
  return result;
}
