// An update's renamed copies keep names of their own in the set: on their disk, in the index,
// and against every other file of the set. Every copy the set lists under a name, in any case,
// is one the update handles: none is written over or left listed unasked.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/set_run.h"
#include "pty/temp_tree.h"
#include "table/index_file.h"

namespace {

using Names = std::vector<std::string>;

constexpr pty::LocalTime set_time = {1992, 8, 27, 9, 5, 0};
constexpr pty::LocalTime a_minute_later = {1992, 8, 27, 9, 6, 0};

Names sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

/// One file of a set written by hand: its name, its disk, and what it holds.
struct SetFile {
  std::string name;
  int disk;
  std::string content;
};

class SetNamesTest : public set_run::SetTest {
 protected:
  /// Writes the files on their disks and the index on disk `last_disk`, as a run leaves them.
  void write_set(const std::vector<SetFile>& files, int last_disk) {
    std::string index;
    for (const SetFile& file : files) {
      pty::write_file(on_disk(file.disk, file.name), file.content);
      pty::set_mtime(on_disk(file.disk, file.name), set_time);
      index += format_index_line(file.name, {1992, 8, 27, 9, 5},
                                 static_cast<std::int64_t>(file.content.size()), file.disk) +
               "\r\n";
    }
    pty::write_file(on_disk(last_disk, "DSPAN.$$$"), index);
  }

  /// A newer source of `name` holding `content`.
  void newer_source(std::string_view name, std::string_view content) {
    pty::write_file(source(name), content);
    pty::set_mtime(source(name), a_minute_later);
  }

  set_run::SetRun& update(int last_disk, std::string_view answers) {
    disks_.insert(last_disk);
    return run_session("U", {"C:\\*.*"}, answers);
  }

  /// Rebuilds the index in log mode from disks 1 to `last`, which holds it then; the exit
  /// status, or -1 when the disks were not asked for in turn.
  int rebuild_index(int last) {
    set_run::SetRun& run = start("L", {});
    for (int disk = 1; disk <= last; ++disk) {
      if (!run.wait_for_key() || run.disk_asked() != disk)
        return -1;
      run.insert_and_press(disk);
    }
    if (!run.wait_for_key())
      return -1;
    run.press(set_run::escape);
    return run.session().wait_exit();
  }

  /// What the file holds, or "<missing>".
  std::string content_of(int disk, std::string_view name) const {
    const std::string path = on_disk(disk, name);
    return pty::file_exists(path) ? pty::read_file(path) : "<missing>";
  }

  /// The names the index lists, in its order.
  Names listed_names(int disk) const {
    Names names;
    for (const std::string& line : index_on(disk)) {
      const std::optional<IndexLine> parsed = parse_index_line(line);
      names.push_back(parsed ? parsed->name : "<damaged> " + line);
    }
    return names;
  }

  /// Every line of the index on `index_disk` names a file on its disk with the size listed.
  void expect_index_matches_disks(int index_disk) const {
    for (const std::string& line : index_on(index_disk)) {
      const std::optional<IndexLine> parsed = parse_index_line(line);
      ASSERT_TRUE(parsed) << line;
      const std::string path = on_disk(parsed->disk, parsed->name);
      ASSERT_TRUE(pty::file_exists(path)) << line;
      EXPECT_EQ(pty::read_file(path).size(), static_cast<std::size_t>(parsed->size)) << line;
    }
  }
};

TEST_F(SetNamesTest, RenameAvoidsTheNameOfAFileGatheredForTheSet) {
  write_set({{"NOTE.TXT", 1, "the copy the user keeps"}}, 1);
  newer_source("NOTE.TXT", "the new note");
  newer_source("-NOTE.TXT", "a file of its own");
  update(1, "R");

  EXPECT_EQ(pty::read_file(on_disk(1, "--NOTE.TXT")), "the copy the user keeps");
  EXPECT_EQ(pty::read_file(on_disk(1, "-NOTE.TXT")), "a file of its own");
  EXPECT_EQ(pty::read_file(on_disk(1, "NOTE.TXT")), "the new note");
  EXPECT_EQ(sorted(listed_names(1)), sorted({"--NOTE.TXT", "-NOTE.TXT", "NOTE.TXT"}));
  expect_index_matches_disks(1);
}

TEST_F(SetNamesTest, RenameAvoidsTheNameOfAFileOnAnotherDiskOfTheSet) {
  write_set({{"A.TXT", 1, "old A"}, {"-A.TXT", 2, "a file of its own on disk 2"}}, 2);
  pty::write_file(source("-A.TXT"), "a file of its own on disk 2");
  pty::set_mtime(source("-A.TXT"), set_time);
  newer_source("A.TXT", "new A");
  update(2, "R");

  EXPECT_FALSE(pty::file_exists(on_disk(1, "-A.TXT")));
  EXPECT_EQ(pty::read_file(on_disk(1, "--A.TXT")), "old A");
  EXPECT_EQ(sorted(listed_names(2)), sorted({"--A.TXT", "-A.TXT", "A.TXT"}));
  expect_index_matches_disks(2);
}

TEST_F(SetNamesTest, RenameCutsBeforeTheDotTheIndexSplitsAt) {
  write_set({{"VER1.234.TXT", 1, "version one"}}, 1);
  newer_source("VER1.234.TXT", "version two");
  update(1, "R");

  EXPECT_EQ(pty::read_file(on_disk(1, "-VER1.23.TXT")), "version one");
  EXPECT_EQ(sorted(listed_names(1)), sorted({"-VER1.23.TXT", "VER1.234.TXT"}));
  expect_index_matches_disks(1);
}

TEST_F(SetNamesTest, RenameSkipsANameTheIndexCouldNotGiveBack) {
  // Four renames of AB CDEFG are there already; the fifth would end in a blank.
  write_set({{"AB CDEFG", 1, "the oldest"},
             {"-AB CDEF", 1, "1"},
             {"--AB CDE", 1, "2"},
             {"---AB CD", 1, "3"},
             {"----AB C", 1, "4"}},
            1);
  newer_source("AB CDEFG", "the newest");
  update(1, "R");

  EXPECT_FALSE(pty::file_exists(on_disk(1, "-----AB ")));
  EXPECT_EQ(pty::read_file(on_disk(1, "------AB")), "the oldest");
  EXPECT_EQ(sorted(listed_names(1)),
            sorted({"--AB CDE", "---AB CD", "----AB C", "------AB", "-AB CDEF", "AB CDEFG"}));
  expect_index_matches_disks(1);
}

/// The set lists NOTE.TXT on two disks, and a newer NOTE.TXT is gathered.
struct NameOnTwoDisksCase {
  std::string what;
  bool indexed_by_log_mode;
};

TEST_F(SetNamesTest, NameOnTwoDisksHasEachCopyAskedAboutAndNoneWrittenOver) {
  const NameOnTwoDisksCase cases[] = {{"an index that lists the name twice", false},
                                      {"an index rebuilt by log mode", true}};
  for (const NameOnTwoDisksCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (int disk = 1; disk <= 3; ++disk)
      std::filesystem::remove_all(disks_.disk(disk));
    // Disk 1 is full, so that the new copy goes to disk 2, where the other old copy lies.
    const std::string big(15800, 'b');
    const std::string old_one = std::string(400, '1') + " old note on disk 1";
    const std::string old_two = std::string(400, '2') + " old note on disk 2";
    write_set({{"BIG.DAT", 1, big}, {"NOTE.TXT", 1, old_one}, {"NOTE.TXT", 2, old_two}}, 2);
    if (c.indexed_by_log_mode) {
      std::filesystem::remove(on_disk(2, "DSPAN.$$$"));
      ASSERT_EQ(rebuild_index(2), 0);
      ASSERT_EQ(listed_names(2), (Names{"BIG.DAT", "NOTE.TXT", "NOTE.TXT"}));
    }
    std::filesystem::remove_all(sources_.path());
    std::filesystem::create_directories(sources_.path());
    const std::string new_note = std::string(400, 'n') + " the new note";
    newer_source("NOTE.TXT", new_note);
    set_run::SetRun& run = update(2, "RR");

    EXPECT_EQ(run.questions, (Names{"Delete or Rename old version of:      "
                                    "A:\\NOTE.TXT (D/R)?                    ",
                                    "Delete or Rename old version of:      "
                                    "A:\\NOTE.TXT (D/R)?                    "}));
    EXPECT_EQ(content_of(1, "-NOTE.TXT"), old_one);
    EXPECT_EQ(content_of(2, "--NOTE.TXT"), old_two);
    EXPECT_EQ(content_of(2, "NOTE.TXT"), new_note);
    EXPECT_EQ(sorted(listed_names(2)), sorted({"BIG.DAT", "-NOTE.TXT", "--NOTE.TXT", "NOTE.TXT"}));
    expect_index_matches_disks(2);
  }
}

/// The set holds note.txt; NOTE.TXT is gathered, which DOS takes for the same name.
struct NameInAnotherCaseCase {
  std::string what;
  pty::LocalTime source_time;
  std::string source_content;
  Names questions;
  Names listed;
  std::string on_disk_one;  ///< the name disk 1 holds the note under after the run
};

TEST_F(SetNamesTest, NameInAnotherCaseIsTheSameFileOfTheSet) {
  const std::string old_note = "the note as the set holds it";
  const NameInAnotherCaseCase cases[] = {
      {"a newer file outdates the copy",
       a_minute_later,
       "the new note",
       {"Delete or Rename old version of:      A:\\note.txt (D/R)?                    "},
       {"NOTE.TXT"},
       "NOTE.TXT"},
      {"a file of the same minute and size is the copy",
       set_time,
       old_note,
       {},
       {"note.txt"},
       "note.txt"},
  };
  for (const NameInAnotherCaseCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(disks_.disk(1));
    write_set({{"note.txt", 1, old_note}}, 1);
    std::filesystem::remove_all(sources_.path());
    std::filesystem::create_directories(sources_.path());
    pty::write_file(source("NOTE.TXT"), c.source_content);
    pty::set_mtime(source("NOTE.TXT"), c.source_time);
    set_run::SetRun& run = update(1, "D");

    EXPECT_EQ(run.questions, c.questions);
    EXPECT_EQ(listed_names(1), c.listed);
    EXPECT_EQ(pty::list_dir(disks_.disk(1)), sorted({"DSPAN.$$$", c.on_disk_one}));
    EXPECT_EQ(content_of(1, c.on_disk_one), c.source_content);
    expect_index_matches_disks(1);
  }
}

}  // namespace
