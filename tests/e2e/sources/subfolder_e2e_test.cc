// A folder a specification matches is not entered: its files are not the set's unless a
// specification of their own names them. It is named, once for each specification that matches
// it, and is no file left out.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/set_run.h"
#include "pty/temp_tree.h"

namespace {

using Names = std::vector<std::string>;

class SubfolderTest : public set_run::SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    add("GOOD.TXT", 1024);
    std::filesystem::create_directories(source("SUB"));
    add("SUB/INNER.TXT", 100);
    disks_.insert(1);
  }
};

constexpr const char* not_entered =
    "dspan: not entered C:\\SUB: a folder; its files need a specification of their own, as "
    "C:\\SUB\\*.*\n";

TEST_F(SubfolderTest, EachSpecificationThatMatchesAFolderNamesItOnStandardError) {
  const pty::PlainRun run = set_run::run_plain(
      disks_, sources_.path(), {"N", "A:", "C:\\*.*", "C:\\S*.*", "C:\\GOOD.TXT"}, "64K", "\r");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "/DSPAN: $End\r\n");
  EXPECT_EQ(run.err, std::string(not_entered) + not_entered +
                         "dspan: no file gathered from 'C:\\S*.*': it matches no file\n");
  EXPECT_EQ(index_on(1), Names{"     GOOD.TXT  8-27-1992  9: 5     1024   1"});
}

TEST_F(SubfolderTest, TheWindowNamesTheFolderOnce) {
  set_run::SetRun& run = run_session("N", {"C:\\*.*"});
  const Names expected = {"Not entered, a folder:                ",
                          "C:\\SUB                                "};
  EXPECT_NE(std::search(run.shown.begin(), run.shown.end(), expected.begin(), expected.end()),
            run.shown.end())
      << run.session().screen_text();
  std::string screen = run.session().screen_text();
  std::size_t named = 0;
  for (std::size_t at = screen.find("Not entered"); at != std::string::npos;
       at = screen.find("Not entered", at + 1))
    ++named;
  EXPECT_EQ(named, 1u) << screen;
  EXPECT_EQ(run.session().output().find("left out"), std::string::npos);
}

}  // namespace
