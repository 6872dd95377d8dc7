// A drive named by a pattern (DSPAN_DRIVE_A=disks/%d) follows the disk asked for: every mode
// and the companions run to their end with no key at all, the disks made as they are asked for.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "harness/set_run.h"
#include "pty/pty_session.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

namespace fs = std::filesystem;

class NumberedDisksTest : public ::testing::Test {
 protected:
  void SetUp() override { test_support::use_utc(); }

  void add(std::string_view name, std::size_t size, unsigned seed) {
    pty::write_sized_file(sources_ / name, size, seed);
    pty::set_mtime(sources_ / name, {1992, 8, 27, 9, 5, 33});
  }

  /// `args` run by `binary` (dspan when empty) with drive A the pattern and no input at all.
  pty::PlainRun run(std::vector<std::string> args, const std::string& pattern,
                    const std::string& size = "16K", const std::string& binary = "") {
    pty::Options options;
    options.args = std::move(args);
    options.binary = binary;
    options.env = {{"DSPAN_DRIVE_A", pattern},
                   {"DSPAN_DRIVE_A_SIZE", size},
                   {"DSPAN_DRIVE_C", sources_.path()}};
    return pty::run_without_terminal(options, "");
  }

  std::string disk(int n) const { return work_ / ("disks/" + std::to_string(n)); }
  std::string pattern() const { return work_ / "disks/%d"; }

  /// The disk numbers the index at `path` gives its lines, by name.
  static std::vector<std::pair<std::string, int>> index_disks(const std::string& path) {
    std::vector<std::pair<std::string, int>> listed;
    for (const std::string& line : set_run::index_lines(path)) {
      std::istringstream fields(line);
      std::string name, field, last;
      fields >> name;
      while (fields >> field)
        last = field;
      listed.emplace_back(name, std::stoi(last));
    }
    return listed;
  }

  /// Five files that take three disks of 16 KB.
  void add_three_disks_of_files() {
    add("A.DAT", 12000, 1);
    add("B.DAT", 10000, 2);
    add("C.TXT", 5000, 3);
    add("D.TXT", 3000, 4);
    add("E.TXT", 1500, 5);
  }

  static bool ends_with(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
  }

  pty::TempDir work_;
  pty::TempDir sources_;
};

TEST_F(NumberedDisksTest, EveryModeAndTheCompanionsRunToTheirEndWithoutAKey) {
  add_three_disks_of_files();
  // The folder of the disks is not there yet: it is made with the first disk.
  const pty::PlainRun made = run({"N", "A:", "C:\\*.*"}, pattern());
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  EXPECT_TRUE(ends_with(made.out, "/DSPAN: $End\r\n")) << made.out;
  for (int n = 1; n <= 3; ++n)
    EXPECT_TRUE(fs::is_directory(disk(n))) << n;
  EXPECT_FALSE(fs::exists(disk(4)));
  EXPECT_EQ(pty::list_dir(disk(1)), (std::vector<std::string>{"A.DAT", "D.TXT"}));
  EXPECT_EQ(pty::list_dir(disk(2)), (std::vector<std::string>{"B.DAT", "C.TXT"}));
  EXPECT_EQ(pty::list_dir(disk(3)), (std::vector<std::string>{"DSPAN.$$$", "E.TXT"}));

  // The update reads the index on the last disk there is, and a new disk is made for more.
  add("F.DAT", 15000, 6);
  const pty::PlainRun updated = run({"U", "A:", "C:\\*.*"}, pattern());
  ASSERT_EQ(updated.status, 0) << updated.out << updated.err;
  EXPECT_TRUE(ends_with(updated.out, "/DSPAN: $End\r\n")) << updated.out;
  EXPECT_EQ(pty::list_dir(disk(4)), (std::vector<std::string>{"DSPAN.$$$", "F.DAT"}));
  EXPECT_FALSE(pty::file_exists(disk(3) + "/DSPAN.$$$"));
  const auto updated_index = index_disks(disk(4) + "/DSPAN.$$$");
  EXPECT_EQ(updated_index.size(), 6u);

  // Mode L reads disks 1 to 4 and stops where disk 5 is not there: the index goes on disk 4.
  fs::remove(disk(4) + "/DSPAN.$$$");
  const pty::PlainRun listed = run({"L", "A:"}, pattern());
  ASSERT_EQ(listed.status, 0) << listed.out << listed.err;
  EXPECT_TRUE(ends_with(listed.out, "/DSPAN: $END\r\n")) << listed.out;
  EXPECT_FALSE(fs::exists(disk(5)));
  std::multiset<std::pair<std::string, int>> rebuilt,
      before(updated_index.begin(), updated_index.end());
  for (const auto& line : index_disks(disk(4) + "/DSPAN.$$$"))
    rebuilt.insert(line);
  EXPECT_EQ(rebuilt, before);

  const pty::PlainRun verified = run({"A:"}, pattern(), "", pty::verify_binary());
  EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
  const std::string target = work_ / "restored";
  const pty::PlainRun restored = run({"A:", target}, pattern(), "", pty::restore_binary());
  EXPECT_EQ(restored.status, 0) << restored.out << restored.err;
  for (const std::string name : {"A.DAT", "B.DAT", "C.TXT", "D.TXT", "E.TXT", "F.DAT"})
    EXPECT_EQ(pty::read_file(target + "/" + name), pty::read_file(sources_ / name)) << name;
  EXPECT_FALSE(fs::exists(disk(5)));
}

TEST_F(NumberedDisksTest, TheRequestsAreShownAndGoOnByThemselves) {
  add_three_disks_of_files();
  pty::Options options;
  options.args = {"N", "A:", "C:\\*.*"};
  options.env = {{"DSPAN_DRIVE_A", pattern()},
                 {"DSPAN_DRIVE_A_SIZE", "16K"},
                 {"DSPAN_DRIVE_C", sources_.path()}};
  pty::PtySession session(options);
  EXPECT_FALSE(session.wait_for_key_wait()) << session.screen_text();
  EXPECT_EQ(session.wait_exit(), 0) << session.screen_text();
  for (const std::string_view request :
       {"Please insert disk   1", "Please insert disk   2", "Please insert disk   3"})
    EXPECT_TRUE(session.output().find(request) != std::string::npos) << request;
  EXPECT_TRUE(pty::file_exists(disk(3) + "/DSPAN.$$$"));
}

TEST_F(NumberedDisksTest, AWidthGivesTheNumberItsDigits) {
  add_three_disks_of_files();
  const pty::PlainRun made = run({"N", "A:", "C:\\*.*"}, work_ / "set%%/disk%03d");
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  EXPECT_EQ(pty::list_dir(work_ / "set%"),
            (std::vector<std::string>{"disk001", "disk002", "disk003"}));
}

TEST_F(NumberedDisksTest, APatternThatIsNotOneNumberStopsTheRunAtItsStart) {
  add("A.DAT", 1000, 1);
  struct Case {
    std::string pattern;
    std::string size;
    std::string named;  ///< the variable the report names
  };
  const Case cases[] = {
      {"disks/%s", "16K", "DSPAN_DRIVE_A"},
      {"disks/%d%d", "16K", "DSPAN_DRIVE_A"},
      {"disks/%d/%3d", "16K", "DSPAN_DRIVE_A"},
      {"disks/%", "16K", "DSPAN_DRIVE_A"},
      {"disks/100%", "16K", "DSPAN_DRIVE_A"},
      {"disks/%%", "16K", "DSPAN_DRIVE_A"},
      {"disks/%-3d", "16K", "DSPAN_DRIVE_A"},
      {"disks/%.2d", "16K", "DSPAN_DRIVE_A"},
      {"disks/%ld", "16K", "DSPAN_DRIVE_A"},
      {"disks/%0d", "16K", "DSPAN_DRIVE_A"},
      {"disks/%i", "16K", "DSPAN_DRIVE_A"},
      {"disks/%n", "16K", "DSPAN_DRIVE_A"},
      {"disks/%*d", "16K", "DSPAN_DRIVE_A"},
      {"disks/%+d", "16K", "DSPAN_DRIVE_A"},
      {"disks/%123d", "16K", "DSPAN_DRIVE_A"},
      {"img/disk%d.img", "", "DSPAN_DRIVE_A_SIZE"},
      {"img/disk%d.img", "16K", "DSPAN_DRIVE_A_SIZE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + " size " + c.size);
    const pty::PlainRun stopped = run({"N", "A:", "C:\\*.*"}, work_ / c.pattern, c.size);
    EXPECT_EQ(stopped.status, 1) << stopped.out << stopped.err;
    EXPECT_TRUE(stopped.err.find("dspan: " + c.named + " ") != std::string::npos) << stopped.err;
    EXPECT_TRUE(pty::list_dir(work_.path()).empty());
    fs::remove_all(work_ / "disks");
    fs::remove_all(work_ / "img");
  }
  // The companions read the drive variables the same way.
  for (const std::string& binary : {pty::verify_binary(), pty::restore_binary()}) {
    const pty::PlainRun stopped =
        run({"A:", work_ / "restored"}, work_ / "disks/%d%d", "16K", binary);
    EXPECT_EQ(stopped.status, 1) << binary << stopped.err;
    EXPECT_TRUE(stopped.err.find(": DSPAN_DRIVE_A ") != std::string::npos) << stopped.err;
  }
}

TEST_F(NumberedDisksTest, ADiskTheCheckRefusesEndsTheRunWithAReport) {
  add_three_disks_of_files();
  // Disk 2 is disk 1 again: the run would ask for it for ever.
  fs::create_directories(disk(1));
  fs::create_symlink(disk(1), disk(2));
  const pty::PlainRun refused = run({"N", "A:", "C:\\*.*"}, pattern());
  EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
  EXPECT_TRUE(refused.err.find("dspan: disk 2 (" + disk(2) + ") is disk 1 of the set") !=
              std::string::npos)
      << refused.err;
  EXPECT_FALSE(pty::file_exists(disk(1) + "/DSPAN.$$$"));
}

TEST_F(NumberedDisksTest, AnUpdateOrACompanionWithNoIndexOnTheLastDiskEndsWithAReport) {
  fs::create_directories(disk(1));
  fs::create_directories(disk(2));
  for (const std::string& binary : {std::string(), pty::verify_binary()}) {
    std::vector<std::string> args = {"A:"};
    if (binary.empty())
      args = {"U", "A:", "C:\\*.*"};
    const pty::PlainRun stopped = run(args, pattern(), "16K", binary);
    EXPECT_EQ(stopped.status, 1) << stopped.out << stopped.err;
    EXPECT_TRUE(stopped.err.find("disk 2 (" + disk(2) + "), the last there is, holds no " +
                                 "A:\\DSPAN.$$$") != std::string::npos)
        << stopped.err;
  }
}

TEST_F(NumberedDisksTest, ModeLWithNoDiskOneEndsWithAReport) {
  const pty::PlainRun stopped = run({"L", "A:"}, pattern());
  EXPECT_EQ(stopped.status, 1) << stopped.out << stopped.err;
  EXPECT_TRUE(stopped.err.find("dspan: disk 1 (" + disk(1) + ") is not there: there is no set") !=
              std::string::npos)
      << stopped.err;
  EXPECT_FALSE(fs::exists(disk(1)));
}

TEST_F(NumberedDisksTest, TwoRunsOnOnePatternExcludeEachOther) {
  add("A.DAT", 1000, 1);
  add("B.DAT", 1000, 2);
  const pty::PlainRun made = run({"N", "A:", "C:\\*.*"}, pattern());
  ASSERT_EQ(made.status, 0) << made.err;
  // The update waits at the delete-or-rename question for A.DAT, holding the drive.
  add("A.DAT", 1500, 3);
  pty::Options waiting;
  waiting.args = {"U", "A:", "C:\\*.*"};
  waiting.env = {{"DSPAN_DRIVE_A", work_ / "disks/%1d"},
                 {"DSPAN_DRIVE_A_SIZE", "16K"},
                 {"DSPAN_DRIVE_C", sources_.path()}};
  pty::PtySession session(waiting);
  ASSERT_TRUE(session.wait_for_key_wait()) << session.screen_text();
  ASSERT_TRUE(session.screen_text().find("(D/R)?") != std::string::npos) << session.screen_text();
  for (const std::string& spelling : {pattern(), work_ / "./disks//%d", work_ / "disks/%01d"}) {
    SCOPED_TRACE(spelling);
    const pty::PlainRun second = run({"N", "A:", "C:\\*.*"}, spelling);
    EXPECT_EQ(second.status, 1) << second.out << second.err;
    EXPECT_TRUE(second.err.find("dspan: drive A: is in use by another run of dspan") !=
                std::string::npos)
        << second.err;
  }
  session.send("D");
  EXPECT_EQ(session.wait_exit(), 0) << session.screen_text();
}

/// What minfo says of an image, less the serial number and the label.
std::string geometry_of(const std::string& image) {
  const std::string command = "minfo -i '" + image + "' 2>&1";
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      text.append(buffer, got);
    ::pclose(pipe);
  }
  std::istringstream lines(text);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (line.find("serial") == std::string::npos && line.find("label") == std::string::npos &&
        line.find("filename") == std::string::npos && line.find("mformat") == std::string::npos)
      kept += line + "\n";
  return kept;
}

std::string serial_of(const std::string& image) {
  const std::string command = "minfo -i '" + image + "' 2>&1 | grep -i 'serial number'";
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      text.append(buffer, got);
    ::pclose(pipe);
  }
  return text;
}

TEST_F(NumberedDisksTest, AMissingImageIsMadeAsMkfsFatFormatsTheFloppy) {
  add("A.DAT", 1000, 1);
  const std::string reference = work_ / "reference.img";
  ASSERT_EQ(std::system(("mkfs.fat -C '" + reference + "' 1440 >/dev/null").c_str()), 0);
  std::vector<std::string> serials;
  for (const std::string set : {"one", "two"}) {
    SCOPED_TRACE(set);
    const std::string image = work_ / (set + "/img/disk01.img");
    // Until an image can be a drive, the run goes no further than making it.
    run({"N", "A:", "C:\\*.*"}, work_ / (set + "/img/disk%02d.img"), "fd1440");
    ASSERT_TRUE(fs::is_regular_file(image));
    EXPECT_EQ(fs::file_size(image), 1474560u);
    EXPECT_EQ(std::system(("fsck.fat -n '" + image + "' >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(geometry_of(image), geometry_of(reference));
    EXPECT_EQ(std::system(("mdir -i '" + image + "' ::/ >/dev/null 2>&1").c_str()), 0);
    serials.push_back(serial_of(image));
    EXPECT_FALSE(serials.back().empty());
  }
  EXPECT_NE(serials[0], serials[1]);
}

}  // namespace
