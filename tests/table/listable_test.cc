/*
 * Checks which file names and sizes an index line can hold, and that the verdict agrees with the
 * name field. One table drives both tests: the first compares the reason given for each name and
 * size, the second sends the names accepted through name_field and expects them back. If the rule
 * and the field layout drift apart, the second test fails.
 */
#include "table/listable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "table/index_file.h"

namespace {

// Returns a view into `text` and copies nothing, so the owner of the characters must outlive the
// result. Text of blanks alone gives an empty view.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

struct ReasonCase {
  std::string_view name;
  // Unsigned, so that sizes above the signed 32-bit range, such as 4,294,967,295, are tested as
  // large and not as negative.
  std::uint32_t size;
  std::string_view reason;  // empty: listable
};

constexpr ReasonCase reason_cases[] = {
    {"README", 100, ""},
    {"COMMAND.COM", 100, ""},
    {"ABCDEFGH.TXT", 100, ""},
    {"A.BC", 1, ""},
    {"A.B.C", 1, ""},
    {"a b.c", 1, ""},
    {"NOEXT.", 1, ""},
    {".AB", 1, ""},
    {"dspan.$$$", 1, ""},
    {"ABCDEFGHI.TXT", 100, "a base name over 8 characters"},
    {"LONGFILENAME", 100, "a base name over 8 characters"},
    {"A.TEXT", 100, "an extension over 3 characters"},
    {".profile", 100, "an extension over 3 characters"},
    {" A.TXT", 100, "a name with a leading or trailing blank"},
    {"A.TXT ", 100, "a name with a leading or trailing blank"},
    {"A\\B.TXT", 100, "a name with \\, /, :, * or ?"},
    {"C:X", 100, "a name with \\, /, :, * or ?"},
    {"A*.TXT", 100, "a name with \\, /, :, * or ?"},
    {"WHAT?.TXT", 100, "a name with \\, /, :, * or ?"},
    // The index is read in 45-byte lines, so a line feed in a name does not break it.
    {"A\nB", 100, ""},
    {"BIG.DAT", 99'999'999, ""},
    {"BIG.DAT", 100'000'000, "100,000,000 bytes or more"},
    {"BIG.DAT", 4'294'967'295u, "100,000,000 bytes or more"},
};

TEST(UnlistableReason, NamesAndSizesTheIndexCannotHold) {
  for (const ReasonCase& c : reason_cases)
    EXPECT_EQ(unlistable_reason(c.name, c.size), c.reason) << "name: " << c.name;
}

TEST(UnlistableReason, EveryListableNameComesBackFromTheNameField) {
  for (const ReasonCase& c : reason_cases) {
    // Size 1 takes the size rule out of play, so BIG.DAT is checked here in each of its rows.
    // Names with outer blanks must be refused, because trimming the padded field would lose them.
    if (unlistable_reason(c.name, 1).empty()) {
      EXPECT_EQ(trimmed(name_field(c.name)), c.name);
    }
  }
}

}  // namespace
