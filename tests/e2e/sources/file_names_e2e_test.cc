// Names a Linux disk can hold, gathered by mode N and read back by mode L: listed when the index
// can hold them, left out with a report when it cannot, and never sent raw to a terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "harness/set_run.h"
#include "pty/temp_tree.h"
#include "table/index_file.h"

namespace {

using Names = std::vector<std::string>;

/// A directory of 54 characters: C:\, it, \X.TXT make a path of exactly 63.
const std::string dir63(54, 'D');
/// One more character: C:\, it, \Y.TXT make 64, more than the record's own field holds.
const std::string dir64(55, 'E');

struct OddName {
  std::string name;     ///< as the source disk holds it, under C:\ or one of the directories
  std::string folder;   ///< empty: the root of drive C
  std::string display;  ///< the listing line's name field as the window shows its glyphs
};

/// Names the index can hold, each with the glyphs its name field shows in the window.
const std::vector<OddName> listed = {
    {"A B.TXT", "", "     A B.TXT"},       {"\xc3\x89T\xc3\x89.TXT", "", "   ├ëT├ë.TXT"},
    {"BEL\x07.TXT", "", "    BEL•.TXT"},   {"\033c.TXT", "", "      ←c.TXT"},
    {"LINE\nTWO.TXT", "", "LINE◙TWO.TXT"}, {".A.TXT", "", "      .A.TXT"},
    {"X.TXT", dir63, "       X.TXT"},      {"Y.TXT", dir64, "       Y.TXT"},
};

/// A name the index cannot hold, the words of the reason the report gives, and the name as the
/// report shows it.
struct LeftOutName {
  std::string name;
  std::string folder;
  std::string reason;
  std::string reported;
};

const std::vector<LeftOutName> left_out = {
    {"\x1b]2;OWNED\x07.TXT", "", "base name over 8", "\\x1B]2;OWNED\\x07.TXT"},
    {".HIDDEN", "", "extension over 3", ".HIDDEN"},
    {"LONGNAME1.TXT", "", "base name over 8", "LONGNAME1.TXT"},
    {"NAME.TEXT", "", "extension over 3", "NAME.TEXT"},
    {" LEAD.TXT", "", "leading or trailing blank", " LEAD.TXT"},
};

/// Raw pieces of the names that must never reach a terminal or standard error as they stand.
const std::vector<std::string_view> raw_pieces = {
    "\x07", "\033c", "\x1b]", "LINE\nTWO", "LINE\r\nTWO", "\xc3\x89T",
};

/// What a run wrote that a name could have smuggled in, empty when nothing.
std::string raw_name_bytes(std::string_view written) {
  std::string found;
  for (std::string_view piece : raw_pieces) {
    if (written.find(piece) != std::string_view::npos)
      found += "[" + testing::PrintToString(std::string(piece)) + "]";
  }
  // The program's own escape sequences are all CSI; a name's ESC would be followed by its text.
  for (std::size_t at = written.find('\x1b'); at != std::string_view::npos;
       at = written.find('\x1b', at + 1)) {
    if (at + 1 >= written.size() || written[at + 1] != '[')
      found += "[ESC not starting a CSI at " + std::to_string(at) + "]";
  }
  for (unsigned char c : written) {
    if (c < 0x20 && c != '\r' && c != '\n' && c != '\x1b' && c != '\b')
      found += "[byte " + std::to_string(c) + "]";
  }
  return found;
}

class FileNamesTest : public set_run::SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    unsigned seed = 1;
    for (const OddName& odd : listed)
      add(path_of(odd.folder, odd.name), 1024, a_time, seed++);
    for (const LeftOutName& odd : left_out)
      add(path_of(odd.folder, odd.name), 1024, a_time, seed++);
    disks_.insert(1);
  }

  static std::string path_of(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
  }

  static std::vector<std::string> specifications() {
    return {"C:\\*.*", "C:\\" + dir63 + "\\*.*", "C:\\" + dir64 + "\\*.*"};
  }

  /// The index lines of the names the index can hold, all on disk 1, sorted.
  static Names expected_lines() {
    Names lines;
    for (const OddName& odd : listed)
      lines.push_back(format_index_line(odd.name, {1992, 8, 27, 9, 5}, 1024, 1));
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  Names sorted_index() const {
    Names lines = index_on(1);
    std::sort(lines.begin(), lines.end());
    return lines;
  }
};

TEST_F(FileNamesTest, OnATerminalNamesAreListedOrLeftOutAndShownAsGlyphs) {
  set_run::SetRun& made = run_session("N", specifications(), "", "64K");
  EXPECT_EQ(made.asked, std::vector<int>{1});
  EXPECT_EQ(sorted_index(), expected_lines());
  for (const OddName& odd : listed)
    EXPECT_TRUE(pty::file_exists(on_disk(1, odd.name))) << testing::PrintToString(odd.name);
  EXPECT_EQ(pty::list_dir(disks_.disk(1)).size(), listed.size() + 1) << "the files and the index";
  EXPECT_EQ(raw_name_bytes(made.session().output()), "");

  // Mode L reads the same disk back into the same lines, showing each name's glyphs.
  const std::string first_index = pty::read_file(on_disk(1, "DSPAN.$$$"));
  set_run::SetRun& log = start("L", {});
  ASSERT_TRUE(log.wait_for_key());
  log.press(set_run::enter);
  ASSERT_TRUE(log.wait_for_key());
  ASSERT_EQ(log.disk_asked(), 2);
  const Names shown = log.message_lines();
  for (const OddName& odd : listed) {
    const bool found = std::any_of(shown.begin(), shown.end(), [&](const std::string& line) {
      return line.starts_with(odd.display + "  8-27-1992     1024   1");
    });
    EXPECT_TRUE(found) << odd.display << " in\n" << log.session().screen_text();
  }
  log.press(set_run::escape);
  EXPECT_EQ(log.session().wait_exit(), 0);
  EXPECT_TRUE(log.wrote_line("/DSPAN: $END"));
  EXPECT_EQ(sorted_index(), expected_lines());
  EXPECT_NE(pty::read_file(on_disk(1, "DSPAN.$$$")), first_index) << "rebuilt in search order";
  EXPECT_EQ(raw_name_bytes(log.session().output()), "");
}

TEST_F(FileNamesTest, WithoutATerminalEveryNameLeftOutIsReportedPrintably) {
  std::vector<std::string> args = {"N", "A:"};
  for (const std::string& specification : specifications())
    args.push_back(specification);
  const pty::PlainRun run = set_run::run_plain(disks_, sources_.path(), args, "64K", "\r");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "/DSPAN: $End\r\n");
  EXPECT_EQ(sorted_index(), expected_lines());
  EXPECT_EQ(raw_name_bytes(run.err), "");
  // Beside the files left out and their count, the two folders of long names, not entered.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'),
            static_cast<std::ptrdiff_t>(left_out.size() + 1 + 2))
      << run.err;
  EXPECT_TRUE(
      run.err.ends_with("\ndspan: " + std::to_string(left_out.size()) + " files left out\n"))
      << run.err;
  for (const LeftOutName& odd : left_out) {
    const std::size_t at = run.err.find(odd.reported);
    ASSERT_NE(at, std::string::npos) << odd.reported << " in\n" << run.err;
    const std::string line = run.err.substr(0, run.err.find('\n', at));
    EXPECT_NE(line.find(odd.reason), std::string::npos) << line;
    EXPECT_TRUE(pty::file_exists(source(path_of(odd.folder, odd.name)))) << "the source stays";
  }

  // Files a disk holds that the index cannot list are left out of the rebuilt index too.
  pty::write_sized_file(on_disk(1, "\x1b[2JWIDER.TXT"), 100);
  pty::write_sized_file(on_disk(1, ".profile"), 100);
  const pty::PlainRun log =
      set_run::run_plain(disks_, sources_.path(), {"L", "A:"}, "64K", "\r\x1b");
  EXPECT_EQ(log.status, 0) << log.err;
  EXPECT_EQ(log.out, "/DSPAN: $END\r\n");
  EXPECT_EQ(sorted_index(), expected_lines());
  EXPECT_NE(log.err.find("\\x1B[2JWIDER.TXT"), std::string::npos) << log.err;
  EXPECT_NE(log.err.find(".profile"), std::string::npos) << log.err;
  EXPECT_EQ(raw_name_bytes(log.err), "");
  EXPECT_EQ(log.err.find("\x1b[2J"), std::string::npos);
}

}  // namespace
