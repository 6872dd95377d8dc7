/*
 * Checks how an old copy gets a new name when a newer file takes its place. next_rename_candidate
 * makes one step, is_listable_name says whether the index could give a name back, and
 * next_usable_rename repeats the step past names that are taken or not listable. Each result is
 * fed in again to get the next one, and an empty string ends the search. SetNames answers whether
 * a name is in use.
 */
#include "table/rename_rule.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A step puts a hyphen in front and cuts the base back to eight characters: VER1.234 becomes
// -VER1.234 and then -VER1.23. When the base would be eight hyphens, nothing of the name is left
// and the result is empty.
TEST(RenameRuleTest, CutsThePartBeforeTheLastDot) {
  const struct {
    std::string_view name, next;
  } cases[] = {
      // One dot or none: the candidates as they always were.
      {"README.TXT", "-README.TXT"},
      {"--README.TXT", "---READM.TXT"},
      {"README", "-README"},
      {"--README", "---READM"},
      {"A.", "-A."},
      // Several dots: the extension is what follows the last one, as the name field has it.
      {"VER1.234.TXT", "-VER1.23.TXT"},
      {"-VER1.23.TXT", "--VER1.2.TXT"},
      {"A.B.C", "-A.B.C"},
      {"ABCDEF.G.H", "-ABCDEF..H"},
      {"------.A.B", "-------..B"},
      {"-------.A.B", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(next_rename_candidate(c.name), c.next) << c.name;
}

// A blank before the dot survives in the name field, but one at the end of the name looks like
// padding, so "-----AB .TXT" passes and "-----AB " does not.
TEST(RenameRuleTest, TellsTheNamesTheNameFieldGivesBack) {
  const struct {
    std::string_view name;
    bool listable;
  } cases[] = {
      {"-README.TXT", true}, {"-VER1.23.TXT", true}, {"-----AB .TXT", true},
      {"------AB", true},    {"-----AB ", false},    {"-VER1.234.TXT", false},
      {"-ABCDEFGH", false},  {"-A.TEXT", false},     {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_listable_name(c.name), c.listable) << '"' << c.name << '"';
}

TEST(RenameRuleTest, SkipsNamesTakenOrUnlistableLikeNamesInUse) {
  const struct {
    std::string_view name;
    std::vector<std::string_view> taken;
    std::vector<std::string_view> tried;  ///< every name offered, in order, to the end
  } cases[] = {
      {"A.TXT",
       {},
       {"-A.TXT", "--A.TXT", "---A.TXT", "----A.TXT", "-----A.TXT", "------A.TXT", "-------A.TXT"}},
      {"NOTE.TXT",
       {"-NOTE.TXT", "---NOTE.TXT"},
       {"--NOTE.TXT", "----NOTE.TXT", "-----NOT.TXT", "------NO.TXT", "-------N.TXT"}},
      // The fifth rename would end in a blank: the name field could not give it back.
      {"AB CDEFG", {}, {"-AB CDEF", "--AB CDE", "---AB CD", "----AB C", "------AB", "-------A"}},
      {"--------.TXT", {}, {}},
      {"A.TXT",
       {"-A.TXT", "--A.TXT", "---A.TXT", "----A.TXT", "-----A.TXT", "------A.TXT", "-------A.TXT"},
       {}},
  };
  for (const auto& c : cases) {
    const std::set<std::string_view> taken(c.taken.begin(), c.taken.end());
    const auto is_taken = [&taken](std::string_view name) { return taken.contains(name); };
    std::vector<std::string> tried;
    // Terminates because each step adds a hyphen and the base holds eight characters. NOTE.TXT
    // with -NOTE.TXT taken starts at --NOTE.TXT.
    for (std::string name = next_usable_rename(c.name, is_taken); !name.empty();
         name = next_usable_rename(name, is_taken))
      tried.push_back(name);
    EXPECT_EQ(tried, std::vector<std::string>(c.tried.begin(), c.tried.end())) << c.name;
  }
}

TEST(RenameRuleTest, SetNamesIgnoreLetterCaseAsDosDoes) {
  SetNames names;
  names.add("-Note.txt");
  names.add("A.TXT");
  EXPECT_TRUE(names.holds("-NOTE.TXT"));
  EXPECT_TRUE(names.holds("-note.TXT"));
  EXPECT_TRUE(names.holds("a.txt"));
  EXPECT_FALSE(names.holds("--NOTE.TXT"));
  // Letter case is ignored, but a trailing blank still makes a different name.
  EXPECT_FALSE(names.holds("A.TXT "));
}

}  // namespace
