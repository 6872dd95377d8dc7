#ifndef DSPAN_DOS_SCREEN_CP437_H_
#define DSPAN_DOS_SCREEN_CP437_H_

#include <cstdint>
#include <string_view>

namespace dos {

/// The glyph of code page 437 byte `byte`: UTF-8, or a printable ASCII stand-in.
std::string_view cp437_glyph(std::uint8_t byte, bool utf8);

}  // namespace dos

#endif  // DSPAN_DOS_SCREEN_CP437_H_
