// Every file given is in the set or named as left out: empty files, the index's own name, sources
// on the destination drive and specifications that give no file, in the window by whole words
// and on standard error, kept for after the run's last word when the window would draw over it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "harness/set_run.h"
#include "pty/temp_tree.h"
#include "table/index_file.h"

namespace {

using Names = std::vector<std::string>;

/// A file put in place before the run: on drive C, or on disk 1 in drive A.
struct Placed {
  std::string name;
  std::size_t size;
  bool on_disk_one = false;
};

/// One way a file or a specification gives nothing to the set, and how the run says so.
struct LeftOutCase {
  std::string what;
  std::vector<Placed> files;
  Names specifications;  ///< C:\GOOD.TXT is added to each, so that every run makes a set
  Names window;          ///< message lines shown one after the other, blank-padded to 38
  Names reports;         ///< the lines on standard error, in order, without the count line
  int left_out;          ///< files counted on the last line of standard error
};

std::string line38(std::string_view text) {
  std::string line(text);
  line.resize(38, ' ');
  return line;
}

Names lines38(std::initializer_list<std::string_view> texts) {
  Names lines;
  for (std::string_view text : texts)
    lines.push_back(line38(text));
  return lines;
}

const std::vector<LeftOutCase> cases = {
    {"an empty file",
     {{"EMPTY.TXT", 0}},
     {"C:\\*.*"},
     lines38({"Left out, an empty file:", "C:\\EMPTY.TXT"}),
     {"dspan: left out C:\\EMPTY.TXT: an empty file"},
     1},
    {"a source named as the index",
     {{"DSPAN.$$$", 100}},
     {"C:\\*.*"},
     lines38({"Left out, the index's own name:", "C:\\DSPAN.$$$"}),
     {"dspan: left out C:\\DSPAN.$$$: the index's own name"},
     1},
    {"the index's name in another case",
     {{"dspan.$$$", 100}},
     {"C:\\dspan.*"},
     lines38({"Left out, the index's own name:", "C:\\dspan.$$$"}),
     {"dspan: left out C:\\dspan.$$$: the index's own name",
      "dspan: no file gathered from 'C:\\dspan.*': every file it matches is left out"},
     1},
    {"a source named with the destination's drive letter",
     {{"NOTE.TXT", 100, true}},
     {"a:NOTE.TXT"},
     lines38({"Left out, a file on the destination", "drive:", "a:NOTE.TXT",
              "No file gathered from:", "a:NOTE.TXT"}),
     {"dspan: left out a:NOTE.TXT: a file on the destination drive",
      "dspan: no file gathered from 'a:NOTE.TXT': every file it matches is left out"},
     1},
    {"a source through another drive on the same directory",
     {{"NOTE.TXT", 100, true}},
     {"D:\\*.TXT"},
     lines38({"Left out, a file on the destination", "drive:", "D:\\NOTE.TXT"}),
     {"dspan: left out D:\\NOTE.TXT: a file on the destination drive",
      "dspan: no file gathered from 'D:\\*.TXT': every file it matches is left out"},
     1},
    {"a specification that matches nothing",
     {},
     {"C:\\typo\\*.*", "C:\\missing.txt"},
     lines38(
         {"No file gathered from:", "C:\\typo\\*.*", "No file gathered from:", "C:\\missing.txt"}),
     {"dspan: no file gathered from 'C:\\typo\\*.*': it matches no file",
      "dspan: no file gathered from 'C:\\missing.txt': it matches no file"},
     0},
    {"a reason wider than a line, cut between words",
     {{"LONGNAME1.TXT", 10}, {"NAME.TEXT", 10}},
     {"C:\\*.*"},
     lines38({"Left out, a base name over 8", "characters:", "C:\\LONGNAME1.TXT",
              "Left out, an extension over 3", "characters:", "C:\\NAME.TEXT"}),
     {"dspan: left out C:\\LONGNAME1.TXT: a base name over 8 characters",
      "dspan: left out C:\\NAME.TEXT: an extension over 3 characters"},
     2},
};

std::string count_line(int files) {
  return "dspan: " + std::to_string(files) + (files == 1 ? " file" : " files") + " left out";
}

/// Whether `lines` appear one right after the other somewhere in `shown`.
bool shows_in_order(const Names& shown, const Names& lines) {
  return std::search(shown.begin(), shown.end(), lines.begin(), lines.end()) != shown.end();
}

class LeftOutTest : public set_run::SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    add("GOOD.TXT", 1024);
    disks_.insert(1);
  }

  void place(const LeftOutCase& c) {
    for (const Placed& file : c.files) {
      const std::string path = file.on_disk_one ? on_disk(1, file.name) : source(file.name);
      pty::write_sized_file(path, file.size);
      pty::set_mtime(path, a_time);
    }
  }

  static Names specifications_of(const LeftOutCase& c) {
    Names specifications = c.specifications;
    specifications.push_back("C:\\GOOD.TXT");
    return specifications;
  }

  /// Drive D, for the case that reaches disk 1 by another letter.
  set_run::Environment drive_d() const { return {{"DSPAN_DRIVE_D", disks_.disk(1)}}; }
};

TEST_F(LeftOutTest, OnTheTerminalEachIsShownAndItsReportWaitsForTheEnd) {
  for (const LeftOutCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(sources_.path());
    std::filesystem::remove_all(disks_.disk(1));
    add("GOOD.TXT", 1024);
    place(c);
    const Names& specifications = specifications_of(c);
    std::vector<std::string> args = {"N", "A:"};
    args.insert(args.end(), specifications.begin(), specifications.end());
    run_.reset();
    set_run::SetRun& run = run_.emplace(disks_, sources_.path(), args, "64K", drive_d());
    ASSERT_EQ(run.run_to_end(), 0) << run.session().screen_text();
    EXPECT_TRUE(shows_in_order(run.shown, c.window)) << run.session().screen_text();

    // The set holds the good file alone, and nothing it was not given.
    EXPECT_EQ(index_on(1), Names{"     GOOD.TXT  8-27-1992  9: 5     1024   1"});

    // Written after the closing message, where the window cannot draw over them.
    const std::string& output = run.session().output();
    std::size_t at = output.find("/DSPAN: $End\r");
    ASSERT_NE(at, std::string::npos) << output;
    for (const std::string& report : c.reports) {
      const std::size_t found = output.find(report, at);
      ASSERT_NE(found, std::string::npos) << report << " after the closing message in\n"
                                          << output.substr(at);
      at = found + report.size();
    }
    if (c.left_out > 0) {
      EXPECT_NE(output.find(count_line(c.left_out), at), std::string::npos) << output.substr(at);
    } else {
      EXPECT_EQ(output.find("left out", at), std::string::npos) << output.substr(at);
    }
    // After the run every report can still be read on the screen.
    EXPECT_NE(run.session().screen_text().find(c.reports.back()), std::string::npos)
        << run.session().screen_text();
  }
}

TEST_F(LeftOutTest, ToAPipeReportsComeAsTheyHappenWithTheCountLast) {
  add("EMPTY.TXT", 0);
  add("DSPAN.$$$", 100);
  pty::write_sized_file(on_disk(1, "NOTE.TXT"), 100);
  const pty::PlainRun run = set_run::run_plain(disks_, sources_.path(),
                                               {"N", "A:", "C:\\EMPTY.TXT", "C:\\DSPAN.$$$",
                                                "A:\\NOTE.TXT", "C:\\typo\\*.*", "C:\\GOOD.TXT"},
                                               "64K", "\r");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "/DSPAN: $End\r\n");
  EXPECT_EQ(run.err,
            "dspan: left out C:\\EMPTY.TXT: an empty file\n"
            "dspan: no file gathered from 'C:\\EMPTY.TXT': every file it matches is left out\n"
            "dspan: left out C:\\DSPAN.$$$: the index's own name\n"
            "dspan: no file gathered from 'C:\\DSPAN.$$$': every file it matches is left out\n"
            "dspan: left out A:\\NOTE.TXT: a file on the destination drive\n"
            "dspan: no file gathered from 'A:\\NOTE.TXT': every file it matches is left out\n"
            "dspan: no file gathered from 'C:\\typo\\*.*': it matches no file\n"
            "dspan: 3 files left out\n");
  EXPECT_EQ(index_on(1), Names{"     GOOD.TXT  8-27-1992  9: 5     1024   1"});
  EXPECT_EQ(pty::read_file(on_disk(1, "NOTE.TXT")).size(), 100u);
}

TEST_F(LeftOutTest, NothingGatheredNamesTheSpecificationsInTheErrorReport) {
  const pty::PlainRun run = set_run::run_plain(
      disks_, sources_.path(), {"N", "A:", "C:\\typo\\*.*", "", "C:\\EMPTY.TXT"}, "64K", "\r");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "dspan: no file gathered from 'C:\\typo\\*.*': it matches no file\n"
            "dspan: no file gathered from '': it matches no file\n"
            "dspan: no file gathered from 'C:\\EMPTY.TXT': it matches no file\n"
            "dspan: no files for the file table: nothing gathered from 'C:\\typo\\*.*' '' "
            "'C:\\EMPTY.TXT'\n");
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{});
}

TEST_F(LeftOutTest, UpdateFromTheSetsOwnDiskKeepsTheUsersNewVersion) {
  add("NOTE.TXT", 100);
  run_session("N", {"C:\\*.TXT"});
  ASSERT_EQ(index_on(1).size(), 2u);
  // The user edits the copy on the disk and names the disk as the sources of the update.
  pty::write_file(on_disk(1, "NOTE.TXT"), "the user's only new version");
  pty::set_mtime(on_disk(1, "NOTE.TXT"), {2026, 12, 1, 10, 0, 0});
  const std::vector<std::string> index_before = index_on(1);

  set_run::SetRun& update = run_session("U", {"A:\\*.*"});
  EXPECT_TRUE(update.questions.empty()) << "no copy of the set is outdated by the set itself";
  EXPECT_EQ(pty::read_file(on_disk(1, "NOTE.TXT")), "the user's only new version");
  // The copy stays in the set, listed as the user left it on the disk.
  std::vector<std::string> index_now = index_before;
  for (std::string& line : index_now)
    if (line.find("NOTE.TXT") != std::string::npos)
      line = format_index_line("NOTE.TXT", {2026, 12, 1, 10, 0}, 27, 1);
  std::vector<std::string> index_after = index_on(1);
  std::sort(index_now.begin(), index_now.end());
  std::sort(index_after.begin(), index_after.end());
  EXPECT_EQ(index_after, index_now);
  EXPECT_TRUE(update.wrote_line("dspan: left out A:\\NOTE.TXT: a file on the destination drive"))
      << update.session().output();
}

TEST_F(LeftOutTest, UpdateFromTheFolderOfAnotherDiskOfTheSetLeavesThatCopyAlone) {
  // A set of two disks, written as a run leaves it, with disk 2 in the drive.
  pty::write_file(on_disk(1, "NOTE.TXT"), "the note as copied");
  pty::set_mtime(on_disk(1, "NOTE.TXT"), {1992, 8, 27, 9, 5, 0});
  pty::write_file(on_disk(2, "OTHER.TXT"), "another file");
  pty::set_mtime(on_disk(2, "OTHER.TXT"), {1992, 8, 27, 9, 5, 0});
  pty::write_file(on_disk(2, "DSPAN.$$$"),
                  format_index_line("NOTE.TXT", {1992, 8, 27, 9, 5}, 18, 1) + "\r\n" +
                      format_index_line("OTHER.TXT", {1992, 8, 27, 9, 5}, 12, 2) + "\r\n");
  // The user edits the copy on disk 1 and names disk 1's own folder as the sources.
  pty::write_file(on_disk(1, "NOTE.TXT"), "the user's own one");
  pty::set_mtime(on_disk(1, "NOTE.TXT"), {2026, 12, 1, 10, 0, 0});
  disks_.insert(2);

  set_run::SetRun& update = run_session("U", {disks_.disk(1) + "/*.*"});
  EXPECT_TRUE(update.questions.empty()) << "the copy is the source itself";
  EXPECT_EQ(pty::read_file(on_disk(1, "NOTE.TXT")), "the user's own one");
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{"NOTE.TXT"});
  EXPECT_TRUE(update.wrote_line("dspan: left out " + disks_.disk(1) +
                                "/NOTE.TXT: a file on the destination drive"))
      << update.session().output();
  EXPECT_TRUE(update.wrote_line("dspan: 1 file left out")) << update.session().output();
  // The set keeps an index that lists the copy as it is on its disk.
  EXPECT_EQ(index_on(2), (Names{"     NOTE.TXT 12- 1-2026 10: 0       18   1",
                                "    OTHER.TXT  8-27-1992  9: 5       12   2"}));
}

}  // namespace
