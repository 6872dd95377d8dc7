#ifndef DSPAN_CONSOLE_TEXT_FIELDS_H_
#define DSPAN_CONSOLE_TEXT_FIELDS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "console/window.h"

/// `value` in decimal, right-aligned in `width` columns, blanks on the left, a minus sign right
/// before the digits; that many asterisks when it does not fit.
std::string number_field(std::int64_t value, int width);

/// `text` padded with blanks to `width` characters (never cut).
std::string padded(std::string_view text, int width);

#endif  // DSPAN_CONSOLE_TEXT_FIELDS_H_
