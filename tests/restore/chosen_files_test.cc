/*
 * Runs a table of name patterns against one small index and checks which files are picked and
 * which patterns found nothing. The index is built once and each case goes through the same
 * choose_files call. Both result lists are compared in order, so a change in the order of the
 * result fails as much as a wrong file.
 */
#include "restore/chosen_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Size is set to 1 in each line; the cases differ only by name and disk.
IndexLine line(std::string name, int disk) {
  IndexLine file;
  file.name = std::move(name);
  file.disk = disk;
  file.size = 1;
  return file;
}

struct ChoiceCase {
  const char* name;
  std::vector<std::string> patterns;
  // Given in index order, whatever the order of the patterns.
  std::vector<std::string> chosen;
  std::vector<std::string> unmatched;
};

TEST(ChosenFilesTest, NamesMatchAsASearchMatches) {
  const std::vector<IndexLine> index = {line("REPORT.DOC", 1), line("-REPORT.DOC", 1),
                                        line("NOTES.TXT", 2), line("README", 2),
                                        line("A.B.TXT", 3)};
  const std::vector<ChoiceCase> cases = {
      {"no name: every file",
       {},
       {"REPORT.DOC", "-REPORT.DOC", "NOTES.TXT", "README", "A.B.TXT"},
       {}},
      {"letter case ignored", {"report.doc"}, {"REPORT.DOC"}, {}},
      {"a renamed old version by its own name", {"-REPORT.DOC"}, {"-REPORT.DOC"}, {}},
      {"star in the extension", {"*.TXT"}, {"NOTES.TXT", "A.B.TXT"}, {}},
      {"no dot matches a name without extension", {"READ*"}, {"README"}, {}},
      {"question marks", {"?OTES.*"}, {"NOTES.TXT"}, {}},
      {"a file chosen twice is taken once, in index order",
       {"*.TXT", "NOTES.*", "REPORT.DOC"},
       {"REPORT.DOC", "NOTES.TXT", "A.B.TXT"},
       {}},
      {"a name of no file", {"*.GIF", "README"}, {"README"}, {"*.GIF"}},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ChosenFiles chosen = choose_files(index, c.patterns);
    std::vector<std::string> names;
    // The result holds pointers, so the names are copied out to be compared by value.
    for (const IndexLine* file : chosen.files)
      names.push_back(file->name);
    EXPECT_EQ(names, c.chosen);
    EXPECT_EQ(chosen.unmatched, c.unmatched);
  }
}

}  // namespace
