// Index files that did not come from this program, each met by a real update of a set made by
// mode N: either read as the index rules read them, or refused before anything on a disk moves.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/set_run.h"
#include "pty/temp_tree.h"

namespace {

using Names = std::vector<std::string>;
using Tree = std::vector<std::pair<std::string, std::string>>;

/// BIG.DAT and MID.DAT on disk 1, SMALL.TXT and the index on disk 2, as mode N wrote them.
class BadIndexTest : public set_run::SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    add("BIG.DAT", 10240);
    add("MID.DAT", 5120);
    add("SMALL.TXT", 3072);
    run_session("N", {"C:\\*.*"});
    ASSERT_EQ(index_on(2), lines_);
    ASSERT_FALSE(HasFailure());
  }

  std::string index_file() const { return on_disk(2, "DSPAN.$$$"); }

  /// Line `number` (from 0) of the set's index with `text` written from column `column` (from 1).
  std::string line_with(std::size_t number, std::size_t column, std::string_view text) const {
    std::string line = lines_.at(number);
    line.replace(column - 1, text.size(), text);
    return line;
  }

  /// The three lines of the index, the second replaced by `second`, each ended by CR LF.
  std::string index_with_second(const std::string& second) const {
    return lines_[0] + "\r\n" + second + "\r\n" + lines_[2] + "\r\n";
  }

  /// An update of the set without a terminal, disk 2 in the drive, keys from `input`.
  pty::PlainRun update_plain(std::string_view input) {
    disks_.insert(2);
    return set_run::run_plain(disks_, sources_.path(), {"U", "A:", "C:\\*.*"}, "16K", input);
  }

  Tree both_disks() const {
    Tree tree;
    for (int disk : {1, 2}) {
      for (auto& [name, content] : set_run::disk_tree(disks_.disk(disk)))
        tree.emplace_back(std::to_string(disk) + ":" + name, std::move(content));
    }
    return tree;
  }

  const Names lines_ = {"      BIG.DAT  8-27-1992  9: 5    10240   1",
                        "      MID.DAT  8-27-1992  9: 5     5120   1",
                        "    SMALL.TXT  8-27-1992  9: 5     3072   2"};
};

struct Damage {
  std::string what;
  std::string index;
};

TEST_F(BadIndexTest, DamagedIndexIsReportedAndEveryDiskLeftAsItWas) {
  const std::string& a = lines_[0];
  const std::string& b = lines_[1];
  const std::string& c = lines_[2];
  std::vector<Damage> damages = {
      {"every line ended by LF alone (44 bytes)", a + "\n" + b + "\n" + c + "\n"},
      {"every line ended by CR CR LF (46 bytes)", a + "\r\r\n" + b + "\r\r\n" + c + "\r\r\n"},
      {"a 44-byte line among 45-byte ones", a + "\r\n" + b + "\n" + c + "\r\n" + "\r\n"},
      {"a 46-byte line among 45-byte ones", index_with_second(b + " ")},
      {"a line cut short in the middle of the file",
       a + "\r\n" + b.substr(0, 20) + "\r\n" + c + "\r\n" + std::string(23, ' ') + "\r\n"},
      {"a letter in the month", index_with_second(line_with(1, 15, " a"))},
      {"a letter in the day", index_with_second(line_with(1, 18, "x7"))},
      {"a letter in the year", index_with_second(line_with(1, 21, "19X2"))},
      {"a letter in the hour", index_with_second(line_with(1, 26, "9h"))},
      {"a letter in the minute", index_with_second(line_with(1, 29, " o"))},
      {"a thousands separator in the size", index_with_second(line_with(1, 32, "   5,120"))},
      {"a roman numeral for the disk", index_with_second(line_with(1, 41, "  I"))},
      {"a plus sign before the disk", index_with_second(line_with(1, 41, " +1"))},
      {"a slash in a name", index_with_second(line_with(1, 2, "    A/ID.DAT"))},
      {"a colon in a name", index_with_second(line_with(1, 2, "   A:MID.DAT"))},
      {"a backslash in a name", index_with_second(line_with(1, 2, "    MID\\.DAT"))},
      {"the name ..", index_with_second(line_with(1, 2, "          .."))},
      {"the name .", index_with_second(line_with(1, 2, "       .    "))},
      {"a name of blanks", index_with_second(line_with(1, 2, "            "))},
      {"an empty file", ""},
      // A cut-short last line would make the index read as the whole index of a smaller set.
      {"the last line cut short", a + "\r\n" + b + "\r\n" + c.substr(0, 25)},
      {"the last line without its LF", a + "\r\n" + b + "\r\n" + c + "\r"},
      {"an end-of-file mark before bytes of a line",
       a + "\r\n" + b + "\r\n" + c + "\r\n" + "\x1a" + c.substr(0, 10)},
      {"a blank among the digits of the size", index_with_second(line_with(1, 32, "   51 20"))},
  };
  const std::string whole = a + "\r\n" + b + "\r\n" + c + "\r\n";
  for (std::size_t tail : {1u, 2u, 22u, 43u, 44u}) {
    damages.push_back({"a tail of " + std::to_string(tail) + " bytes after the last line",
                       whole + whole.substr(0, tail)});
  }
  const std::string intact = pty::read_file(index_file());
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    pty::write_file(index_file(), damage.index);
    const Tree before = both_disks();

    const pty::PlainRun run = update_plain("\r\r\r");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.err.find("DSPAN.$$$"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("/DSPAN:"), std::string::npos) << run.out;
    EXPECT_EQ(both_disks(), before);
  }
  pty::write_file(index_file(), intact);
}

TEST_F(BadIndexTest, IndexEditedOnDosIsReadAsTheSet) {
  const std::string& a = lines_[0];
  const std::string& c = lines_[2];
  const std::string whole = a + "\r\n" + lines_[1] + "\r\n" + c + "\r\n";
  const Damage edits[] = {
      {"one end-of-file mark after the last line", whole + "\x1a"},
      {"a line's worth of end-of-file marks", whole + std::string(45, '\x1a')},
      {"number columns left-aligned", index_with_second(line_with(1, 29, "5  5120     1  "))},
  };
  for (const Damage& edit : edits) {
    SCOPED_TRACE(edit.what);
    pty::write_file(index_file(), edit.index);
    const pty::PlainRun run = update_plain("\r\r\r");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("/DSPAN: $End"), std::string::npos) << run.out << run.err;
    // Nothing changed since: the set and its index are as mode N made them.
    EXPECT_EQ(index_on(2), lines_);
    EXPECT_EQ(pty::list_dir(disks_.disk(1)), (Names{"BIG.DAT", "MID.DAT"}));
  }
}

TEST_F(BadIndexTest, DirectoryNamedLikeTheIndexIsNotTakenForIt) {
  // Disk 1 holds a directory of that name, disk 2 the real index.
  std::filesystem::create_directory(on_disk(1, "DSPAN.$$$"));
  pty::write_file(on_disk(1, "DSPAN.$$$/KEEP.TXT"), "kept");
  const Tree disk_one = set_run::disk_tree(disks_.disk(1));
  for (std::string_view answer : {set_run::escape, set_run::enter}) {
    SCOPED_TRACE(answer == set_run::escape ? "Escape" : "another disk");
    disks_.insert(1);
    set_run::SetRun& run = start("U", {"C:\\*.*"});
    ASSERT_TRUE(run.wait_for_key());
    run.press(set_run::enter);
    ASSERT_TRUE(run.wait_for_key());
    EXPECT_TRUE(run.prompts("DSPAN.$$$ file not found")) << run.session().screen_text();
    if (answer == set_run::escape) {
      run.press(set_run::escape);
      EXPECT_EQ(run.session().wait_exit(), 0);
      EXPECT_TRUE(run.wrote_line("/DSPAN: User invoked abort"));
    } else {
      run.insert_and_press(2);
      EXPECT_EQ(run.run_to_end(), 0);
      EXPECT_TRUE(run.wrote_line("/DSPAN: $End"));
      EXPECT_EQ(index_on(2), lines_);
    }
    EXPECT_EQ(set_run::disk_tree(disks_.disk(1)), disk_one);
  }
}

TEST_F(BadIndexTest, FifoNamedLikeTheIndexIsRefusedUnread) {
  ASSERT_EQ(::unlink(index_file().c_str()), 0);
  ASSERT_EQ(::mkfifo(index_file().c_str(), 0644), 0);
  const Tree disk_one = set_run::disk_tree(disks_.disk(1));

  // A reader would wait for a writer that never comes; the run must end on its own.
  const pty::PlainRun run = update_plain("\r\r\r");
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.err.find("DSPAN.$$$"), std::string::npos) << run.err;
  struct stat info {};
  ASSERT_EQ(::lstat(index_file().c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(set_run::disk_tree(disks_.disk(1)), disk_one);
}

TEST_F(BadIndexTest, ReadOnlyIndexIsReadButCannotBeRemoved) {
  ASSERT_EQ(::chmod(index_file().c_str(), 0444), 0);
  const Tree before = both_disks();

  const pty::PlainRun run = update_plain("\r\r\r");
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.err.find("delete"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("/DSPAN:"), std::string::npos) << run.out;
  EXPECT_EQ(both_disks(), before);
  struct stat info {};
  ASSERT_EQ(::stat(index_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
}

}  // namespace
