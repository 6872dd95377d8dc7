#include "dos/screen/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace {

struct GlyphCase {
  std::uint8_t byte;
  std::string_view utf8;
  std::string_view ascii;
};

TEST(Cp437Glyph, ShowsPicturesAndStandIns) {
  // Box-drawing bytes fall back to the nearest of | - = +, blanks to a space, and other bytes
  // outside printable ASCII to a question mark.
  const GlyphCase cases[] = {
      {0x00, " ", " "},      {0x01, "\u263A", "?"}, {0x0A, "\u25D9", "?"}, {0x1B, "\u2190", "?"},
      {0x20, " ", " "},      {0x41, "A", "A"},      {0x7E, "~", "~"},      {0x7F, "\u2302", "?"},
      {0x82, "\u00E9", "?"}, {0xB3, "\u2502", "|"}, {0xBA, "\u2551", "|"}, {0xBB, "\u2557", "+"},
      {0xC4, "\u2500", "-"}, {0xC9, "\u2554", "+"}, {0xCD, "\u2550", "="}, {0xDA, "\u250C", "+"},
      {0xDB, "\u2588", "?"}, {0xE1, "\u00DF", "?"}, {0xFE, "\u25A0", "?"}, {0xFF, "\u00A0", " "},
  };
  for (const GlyphCase& c : cases) {
    // Cast to int because a uint8_t would print as a character.
    EXPECT_EQ(dos::cp437_glyph(c.byte, true), c.utf8) << "byte " << int(c.byte);
    EXPECT_EQ(dos::cp437_glyph(c.byte, false), c.ascii) << "byte " << int(c.byte);
  }
}

}  // namespace
