/*
 * Checks the rules for FAT file names: which names fit a short entry as they are, which alias a
 * long name gets, which names may be stored at all, and how UTF-8 turns into UTF-16 and back.
 * Stored short names are compared as 11 characters, eight for the name and three for the
 * extension, padded with spaces and without the dot. The alias test builds on itself, since each
 * alias made there is taken for the calls after it.
 */
#include "dos/host/fat_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

std::string stored(const dos::ShortName& name) {
  return std::string(name.begin(), name.end());
}

TEST(FatNames, ShortEntriesHoldOneCaseEightThreeNames) {
  struct Case {
    std::string name;
    std::optional<std::string> stored;
    // From the table, 0x08 marks a lower-case name and 0x10 a lower-case extension. A part with
    // mixed case fits neither and gets no short entry.
    std::uint8_t case_bits;
  };
  for (const Case& c : std::vector<Case>{
           {"README.TXT", "README  TXT", 0},
           {"lower.txt", "LOWER   TXT", 0x18},
           {"foo.TXT", "FOO     TXT", 0x08},
           {"FOO.txt", "FOO     TXT", 0x10},
           {"NOEXT", "NOEXT      ", 0},
           {"1234$~!.{}", "1234$~! {} ", 0},
           {"Mixed.txt", std::nullopt, 0},
           {"TOOLONGNAME.TXT", std::nullopt, 0},
           {"A.TEXT", std::nullopt, 0},
           {"A B.TXT", std::nullopt, 0},
           {"A.B.C", std::nullopt, 0},
           {".hidden", std::nullopt, 0},
           {"TRAIL.", std::nullopt, 0},
           {"PLUS+.TXT", std::nullopt, 0},
           {"\xC3\xA9.TXT", std::nullopt, 0},
       }) {
    std::optional<dos::ShortEntryName> short_name = dos::short_entry_name(c.name);
    ASSERT_EQ(short_name.has_value(), c.stored.has_value()) << c.name;
    if (short_name) {
      EXPECT_EQ(stored(short_name->stored), *c.stored) << c.name;
      EXPECT_EQ(short_name->case_bits, c.case_bits) << c.name;
      // The way back must give the exact name: FOO and TXT with 0x08 are shown as foo.TXT.
      EXPECT_EQ(dos::shown_short_name(short_name->stored, short_name->case_bits), c.name);
    }
  }
}

TEST(FatNames, AliasesAreUniqueAsMtoolsMakesThem) {
  std::set<std::string> taken;
  auto alias_of = [&taken](const std::string& name) {
    std::optional<dos::ShortName> alias = dos::short_alias(
        name,
        [&taken](const dos::ShortName& candidate) { return taken.count(stored(candidate)) > 0; });
    EXPECT_TRUE(alias) << name;
    taken.insert(stored(*alias));
    return stored(*alias);
  };
  EXPECT_EQ(alias_of("Readme.txt"), "README  TXT");
  // Case does not count, so this meets README.TXT from the line before and gets a number.
  EXPECT_EQ(alias_of("readme.TXT"), "README~1TXT");
  EXPECT_EQ(alias_of("Long File Name.txt"), "LONGFI~1TXT");
  EXPECT_EQ(alias_of("Long File Name.txt"), "LONGFI~2TXT");
  // Dropping the first dot alters the name, so it is numbered although nothing else is called
  // AB.C.
  EXPECT_EQ(alias_of("a.b.c"), "AB~1    C  ");
  EXPECT_EQ(alias_of("plus+sign.html"), "PLUS_S~1HTM");
  // Each accented letter is two bytes in UTF-8 but becomes one underscore.
  EXPECT_EQ(alias_of("\xC3\xA9t\xC3\xA9.txt"), "_T_~1   TXT");
  // Numbers 1 and 2 are used above. At 10 the tail is a character longer, so LONGFI shrinks to
  // LONGF to stay within eight.
  for (int k = 3; k <= 10; ++k) {
    alias_of("Long File Name.txt");
  }
  EXPECT_TRUE(taken.count("LONGF~10TXT"));
}

TEST(FatNames, StorableNamesAndUtf16) {
  // The last name holds a character beyond 16 bits, which takes two UTF-16 units.
  for (std::string name :
       {"a", "Long name with spaces.txt", "\xC3\xA9t\xC3\xA9", "x\xF0\x9F\x98\x80"}) {
    EXPECT_TRUE(dos::storable_name(name)) << name;
    std::optional<std::u16string> units = dos::utf16_of(name);
    ASSERT_TRUE(units);
    EXPECT_EQ(dos::utf8_of(*units), name);
  }
  for (std::string name :
       std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "a:b", "a*", "trail ", "trail.",
                                "\xFF\xFE", "bad\xC3", std::string(256, 'x')}) {
    EXPECT_FALSE(dos::storable_name(name)) << name;
  }
  EXPECT_TRUE(dos::same_name("Readme.TXT", "README.txt"));
  EXPECT_FALSE(dos::same_name("README.TXT", "README.TX"));
}

}  // namespace
