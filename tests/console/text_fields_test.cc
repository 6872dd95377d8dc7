/*
 * Fixes the two text helpers for columns: number_field keeps to its width and gives up the digits
 * when they do not fit, while padded keeps the text and gives up the width.
 */
#include "console/text_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "console/window.h"

namespace {

TEST(NumberField, RightAlignsOrFillsWithAsterisks) {
  // The minus sign takes a place too: -99 fits in three, -100 does not. Zero and negative widths
  // give empty text.
  struct Case {
    std::int64_t value;
    int width;
    std::string field;
  } cases[] = {
      {0, 3, "  0"},
      {5, 3, "  5"},
      {999, 3, "999"},
      {1000, 3, "***"},
      {-5, 3, " -5"},
      {-99, 3, "-99"},
      {-100, 3, "***"},
      {1234567, 10, "   1234567"},
      {2147450880, 10, "2147450880"},
      {99999999, 8, "99999999"},
      {100000000, 8, "********"},
      {std::numeric_limits<std::int64_t>::min(), 10, "**********"},
      {std::numeric_limits<std::int64_t>::max(), 19, "9223372036854775807"},
      {12, 1, "*"},
      {7, 0, ""},
      {7, -2, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(number_field(c.value, c.width), c.field) << c.value << " in " << c.width;
  }
}

TEST(Padded, FillsWithBlanksAndNeverCuts) {
  // An embedded NUL counts as a character, so the three-byte text gets just one blank to reach
  // width 4.
  struct Case {
    std::string text;
    int width;
    std::string result;
  } cases[] = {
      {"ab", 5, "ab   "},    {"", 2, "  "},  {"abcdef", 3, "abcdef"},
      {"exact", 5, "exact"}, {"x", -1, "x"}, {std::string("a\0b", 3), 4, std::string("a\0b ", 4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(padded(c.text, c.width), c.result) << c.text;
  }
}

}  // namespace
