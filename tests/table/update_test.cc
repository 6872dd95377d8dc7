/*
 * Checks how gathered files are reconciled with the entries of an old index. The state travels in
 * the disk number of an entry: positive means the copy on that disk is kept, zero that the entry
 * is superseded, negative that the copy is outdated and must be deleted or renamed. match_old_set
 * sets these states; update_old_set then acts on them, asking in the window, changing files on
 * drive A, adding the surviving entries to the scratch file and returning the freed disks.
 * next_rename_candidate gives the names to try for a rename.
 */
#include "table/update.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "disks/trusting_requests.h"
#include "dos/program_end.h"
#include "dos/screen/text_screen.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"
#include "table/record_builder.h"

namespace {

using test_support::end_of;
using test_support::expect_closing_message;
using test_support::message_area;

using namespace std::literals;

// The builder's defaults supply the rest: an entry is 100 bytes of 27 March 1992, at 12:34 unless
// another minute is given.
FileRecord entry_of(std::string_view name, int disk, int minute = 34) {
  return record_builder::listed(name, {.month = 3, .hour = 12, .minute = minute, .disk = disk});
}

// An older file takes over the copy whatever its own size, but at the same minute the size must
// match too: 101 bytes against 100 outdates the copy.
TEST(MatchOldSetTest, DecidesByDateAndTimeToTheMinute) {
  const struct {
    std::string_view bare_name;
    int year, month, day, hour, minute;
    int size;
    int entry_disk;
    // A record left at 0 is still to be copied; a positive number means it takes over the copy on
    // that disk. The entry it takes over from drops to 0, while an outdated one has its sign
    // turned, from 3 to -3.
    int record_disk_after, entry_disk_after;
  } cases[] = {
      {"A.TXT", 1992, 3, 27, 12, 35, 100, 3, 0, -3},    // a minute newer
      {"A.TXT", 1992, 3, 27, 12, 34, 100, 3, 3, 0},     // the same minute
      {"A.TXT", 1992, 3, 27, 12, 34, 101, 3, 0, -3},    // the same minute, another size
      {"A.TXT", 1992, 3, 26, 23, 59, 100, 3, 3, 0},     // older
      {"A.TXT", 1992, 3, 26, 23, 59, 50, 3, 3, 0},      // older, another size
      {"A.TXT", 1991, 12, 31, 23, 59, 100, 3, 3, 0},    // the year decides before the month
      {"A.TXT", 1993, 1, 1, 0, 0, 100, 3, 0, -3},       // the year decides before the day
      {"A.TXT", 1992, 4, 1, 0, 0, 100, 3, 0, -3},       // the month decides before the day
      {"DATA.TXT", 1992, 3, 27, 12, 35, 100, 3, 0, 3},  // a new file
      {"a.txt", 1992, 3, 27, 12, 35, 100, 3, 0, -3},    // case is ignored, as DOS ignores it
      {"A.TXT", 1992, 3, 27, 12, 35, 100, 0, 0, 0},     // a superseded entry stays superseded
      {"A.TXT", 1992, 3, 27, 12, 34, 100, 0, 0, 0},
      // Outdated by an earlier file of that name: the copy is still to be cleared away.
      {"A.TXT", 1992, 3, 27, 12, 34, 100, -3, 0, -3},
      {"A.TXT", 1992, 3, 27, 12, 35, 100, -3, 0, -3},
  };
  for (const auto& c : cases) {
    FileTable old_entries = {entry_of("A.TXT", c.entry_disk), entry_of("B.TXT", 4)};
    FileRecord record = gathered_record("C:\\X\\" + std::string(c.bare_name));
    record.year = static_cast<std::int16_t>(c.year);
    record.month = static_cast<std::int16_t>(c.month);
    record.day = static_cast<std::int16_t>(c.day);
    record.hour = static_cast<std::int16_t>(c.hour);
    record.minute = static_cast<std::int16_t>(c.minute);
    record.size = c.size;
    // Saved before the call, because match_old_set overwrites time and size in a record that takes
    // over a copy: 50 bytes of 26 March, 23:59 become 100 bytes of 27 March, 12:34.
    const FileRecord gathered = record;
    match_old_set(record, c.bare_name, old_entries);
    EXPECT_EQ(record.disk, c.record_disk_after) << c.bare_name << ' ' << c.minute;
    EXPECT_EQ(old_entries[0].disk, c.entry_disk_after) << c.bare_name << ' ' << c.minute;
    EXPECT_EQ(old_entries[1].disk, 4);
    // A record that takes over a copy is listed as the copy is; one to be copied as it is.
    const FileRecord& listed = record.disk > 0 ? entry_of("A.TXT", 3) : gathered;
    const auto when_and_size = [](const FileRecord& r) {
      return std::array<int, 6>{r.year, r.month, r.day, r.hour, r.minute, r.size};
    };
    EXPECT_EQ(when_and_size(record), when_and_size(listed))
        << c.bare_name << ' ' << c.minute << ' ' << c.size;
  }
}

TEST(MatchOldSetTest, TakesTheFirstEntryOfTheName) {
  FileTable old_entries = {entry_of("B.TXT", 1), entry_of("A.TXT", 2), entry_of("A.TXT", 5)};
  FileRecord record = gathered_record("A.TXT");
  record.year = 1992;
  record.month = 3;
  record.day = 27;
  record.hour = 12;
  record.minute = 34;
  record.size = 100;
  // Both entries of A.TXT match in time and size. The first is used up and gives its disk to the
  // record; the second keeps disk 5 and so stays listed.
  match_old_set(record, "A.TXT", old_entries);
  EXPECT_EQ(record.disk, 2);
  EXPECT_EQ(old_entries[0].disk, 1);
  EXPECT_EQ(old_entries[1].disk, 0);
  EXPECT_EQ(old_entries[2].disk, 5);
}

TEST(MatchOldSetTest, HandlesEveryEntryOfTheNameInAnyCase) {
  const struct {
    std::string_view what;
    std::string_view bare_name;
    int minute;
    int record_disk_after;
    // Size 0 marks a dropped record, for which write_index makes no line. When the copy taken over
    // is spelled in another case, a.txt keeps its entry at 6 and the record must not be listed
    // beside it.
    int record_size_after;
    std::array<int, 4> entry_disks_after;
  } cases[] = {
      // A.TXT at 12:33 on disk 2 and at 12:35 on disk 5, a.txt at 12:37 on disk 6, B.TXT.
      {"newer than every copy: each outdated", "A.TXT", 38, 0, 100, {-2, -5, -6, 4}},
      {"older one outdated, next taken over", "A.TXT", 34, 5, 100, {-2, 0, 6, 4}},
      {"older than all: first taken over", "A.TXT", 32, 2, 100, {0, 5, 6, 4}},
      // The copy taken over is named in another case: the index lists it as its disk names it.
      {"taken over in another case", "A.TXT", 36, 6, 0, {-2, -5, 6, 4}},
      {"taken over in the same case", "a.txt", 36, 6, 100, {-2, -5, 0, 4}},
  };
  for (const auto& c : cases) {
    // The minutes 33, 35 and 37 put a record between copies: at 12:34 it outdates the one on disk
    // 2, takes over the one on disk 5 and leaves the third alone.
    FileTable old_entries = {entry_of("A.TXT", 2, 33), entry_of("A.TXT", 5, 35),
                             entry_of("a.txt", 6, 37), entry_of("B.TXT", 4)};
    FileRecord record = gathered_record("C:\\X\\" + std::string(c.bare_name));
    record.year = 1992;
    record.month = 3;
    record.day = 27;
    record.hour = 12;
    record.minute = static_cast<std::int16_t>(c.minute);
    record.size = 100;
    match_old_set(record, c.bare_name, old_entries);
    EXPECT_EQ(record.disk, c.record_disk_after) << c.what;
    EXPECT_EQ(record.size, c.record_size_after) << c.what;
    EXPECT_EQ((std::array<int, 4>{old_entries[0].disk, old_entries[1].disk, old_entries[2].disk,
                                  old_entries[3].disk}),
              c.entry_disks_after)
        << c.what;
  }
}

// A hyphen goes in front and the base is cut on the right to eight characters: --README would
// become ---README, nine long, and ends as ---READM. The result is empty once the cut would leave
// nothing but hyphens, as after -------R.TXT, and that bounds the search for a free name.
TEST(RenameCandidateTest, AddsHyphensAndKeepsEightBeforeTheDot) {
  const struct {
    std::string_view name, next;
  } cases[] = {
      {"README.TXT", "-README.TXT"},
      {"-README.TXT", "--README.TXT"},
      {"--README.TXT", "---READM.TXT"},
      {"---READM.TXT", "----READ.TXT"},
      {"------RE.TXT", "-------R.TXT"},
      {"-------R.TXT", ""},
      {"A.TXT", "-A.TXT"},
      {"------A.TXT", "-------A.TXT"},
      {"-------A.TXT", ""},
      {"README", "-README"},
      {"-README", "--README"},
      {"--README", "---READM"},
      {"-------", ""},
      {"--------.TXT", ""},
      {"ABCDEFGH.C", "-ABCDEFG.C"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(next_rename_candidate(c.name), c.next) << c.name;
}

/// Drive A is a temporary directory holding the old copies; the window is open.
class UpdateOldSetTest : public ::testing::Test {
 protected:
  void SetUp() override { window_open(window_, "T"); }

  std::string copy(std::string_view name) {
    const std::string path = disk_ / name;
    pty::write_file(path, "old copy of " + std::string(name));
    return path;
  }

  /// Runs the update with `keys` typed; returns the freed-disk list.
  std::vector<int> update(FileTable& old_entries, std::string_view keys, int resume_disk = 6,
                          std::string_view destination = "A:") {
    test_support::TypedKeys input(keys);
    std::vector<int> freed;
    try {
      run_.destination = destination;
      run_.disk_requests = std::make_unique<disks_test::TrustingRequests>(window_);
      freed = update_old_set(old_entries, run_, resume_disk, scratch_);
    } catch (...) {
      // The end of the program arrives here as an exception. The unread keys are saved before it
      // travels on, because input is destroyed with this call and
      // EscapeAtTheDiskRequestTouchesNothing checks them afterwards.
      keys_left_ = input.left();
      throw;
    }
    keys_left_ = input.left();
    return freed;
  }

  std::vector<std::string> scratch_names() {
    std::vector<std::string> names;
    if (scratch_.count() == 0)
      return names;
    // Reading the table also empties the scratch file, which the loops below rely on between
    // rounds.
    table_ = create_table_from_scratch(scratch_);
    for (const FileRecord& record : table_)
      names.emplace_back(significant_name(record));
    return names;
  }

  pty::TempDir disk_;
  test_support::ScopedEnv drive_{"DSPAN_DRIVE_A", disk_.path()};
  RunContext run_;
  // Refers into run_, so run_ has to be declared first.
  Window& window_ = run_.window;
  ScratchFile scratch_;
  FileTable table_;
  std::string keys_left_;
};

TEST_F(UpdateOldSetTest, KeepsDropsAndDeletesByTheStateOfEachEntry) {
  copy("OLD.TXT");
  copy("KEPT.TXT");
  FileTable old_entries = {entry_of("KEPT.TXT", 1), entry_of("GONE.TXT", 0),
                           entry_of("OLD.TXT", -2)};
  // The first key answers the request for disk 2, the second the question about OLD.TXT. The list
  // holds disk 2, where a copy was deleted, and then the resume disk 6; disk 1 is not freed, as
  // its copy is kept.
  EXPECT_EQ(update(old_entries, "rd"), (std::vector<int>{2, 6}));
  EXPECT_EQ(keys_left_, "");
  EXPECT_TRUE(old_entries.empty());
  EXPECT_FALSE(pty::file_exists(disk_ / "OLD.TXT"));
  EXPECT_TRUE(pty::file_exists(disk_ / "KEPT.TXT"));
  EXPECT_EQ(scratch_names(), std::vector<std::string>{"KEPT.TXT"});
  EXPECT_EQ(table_[0].disk, 1);
  const std::string shown = message_area();
  EXPECT_NE(shown.find("Delete or Rename old version of:      A:\\OLD.TXT (D/R)?"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("A:\\OLD.TXT deleted"), std::string::npos) << shown;
}

TEST_F(UpdateOldSetTest, CopyListedTwiceOnItsDiskIsAskedAboutOnce) {
  copy("OLD.TXT");
  FileTable old_entries = {entry_of("OLD.TXT", -2), entry_of("OLD.TXT", -2)};
  // One request and one answer must do for both entries. A second deletion would find the file
  // gone, and a missing copy ends the run, as CopyThatCannotBeDeletedStopsTheRun shows.
  EXPECT_EQ(update(old_entries, "rd"), (std::vector<int>{2, 6}));
  EXPECT_EQ(keys_left_, "");
  EXPECT_FALSE(pty::file_exists(disk_ / "OLD.TXT"));
  EXPECT_EQ(scratch_names(), std::vector<std::string>{});
}

TEST_F(UpdateOldSetTest, CopyThatIsAGatheredSourceIsLeftAloneAndListedAsItIs) {
  // The disk's own folder was named as a source: the gathered file is the copy itself.
  const std::string path = copy("NOTE.TXT");
  // Month, minute and size differ from those of the entry, so the checks below show whose values
  // end up listed. 20 bytes is also the true length of the text that copy() writes.
  FileRecord source = record_builder::gathered(path, {.month = 4, .minute = 50, .size = 20});
  scratch_.append(source);
  FileTable old_entries = {entry_of("NOTE.TXT", -1)};
  // The single key is for the disk request. Disk 1 is not in the list because nothing on it was
  // deleted: its entry turns from -1 to 1 and stays.
  EXPECT_EQ(update(old_entries, "r"), (std::vector<int>{6}));
  EXPECT_EQ(keys_left_, "") << "a question was asked";
  EXPECT_EQ(pty::read_file(path), "old copy of NOTE.TXT");
  EXPECT_EQ(scratch_names(), (std::vector<std::string>{path, "NOTE.TXT"}));
  EXPECT_EQ(table_[0].size, 0) << "the source is dropped";
  EXPECT_EQ(table_[1].disk, 1);
  EXPECT_EQ(table_[1].month, 4);
  EXPECT_EQ(table_[1].minute, 50);
  EXPECT_EQ(table_[1].size, 20);
  const std::string shown = message_area();
  EXPECT_EQ(shown.find("(D/R)?"), std::string::npos) << shown;
}

TEST_F(UpdateOldSetTest, OnlyRAndrRename) {
  // Each answer here but R and r deletes, Enter and Escape included. The one that starts with a
  // zero byte needs the sv suffix to keep that byte, and the check of keys_left_ shows that its
  // two bytes are taken as one answer.
  const std::string_view answers[] = {"D", "d", "\n", "\x1b", "x", "\0\x3b"sv, "R", "r"};
  for (std::string_view answer : answers) {
    copy("OLD.TXT");
    FileTable old_entries = {entry_of("OLD.TXT", -1)};
    update(old_entries, "R" + std::string(answer));
    const bool renamed = answer == "R" || answer == "r";
    EXPECT_EQ(pty::file_exists(disk_ / "-OLD.TXT"), renamed) << answer;
    EXPECT_EQ(pty::file_exists(disk_ / "OLD.TXT"), false) << answer;
    EXPECT_EQ(keys_left_, "");
    std::filesystem::remove(disk_ / "-OLD.TXT");
    scratch_names();  // the next update starts from an empty scratch file, as a session does
  }
}

TEST_F(UpdateOldSetTest, RenameSkipsNamesThatAreTaken) {
  const struct {
    std::string_view name;
    std::vector<std::string_view> taken;
    std::string_view renamed_to;
  } cases[] = {
      {"README.TXT", {"-README.TXT", "--README.TXT"}, "---READM.TXT"},
      {"A.TXT",
       {"-A.TXT", "--A.TXT", "---A.TXT", "----A.TXT", "-----A.TXT", "------A.TXT"},
       "-------A.TXT"},
      {"README", {"-README"}, "--README"},
      {"README", {}, "-README"},
  };
  for (const auto& c : cases) {
    const std::string old_copy = copy(c.name);
    for (std::string_view taken : c.taken)
      pty::write_file(disk_ / taken, "taken");
    FileTable old_entries = {entry_of(c.name, -3, 10)};
    // A renamed copy still takes up room, so disk 3 is not freed; the entry goes from -3 to 3 and
    // keeps its time.
    EXPECT_EQ(update(old_entries, "rr"), std::vector<int>{6}) << c.name;
    EXPECT_FALSE(pty::file_exists(old_copy));
    EXPECT_EQ(pty::read_file(disk_ / c.renamed_to), "old copy of " + std::string(c.name));
    for (std::string_view taken : c.taken)
      EXPECT_EQ(pty::read_file(disk_ / taken), "taken");
    ASSERT_EQ(scratch_names(), std::vector<std::string>{std::string(c.renamed_to)});
    EXPECT_EQ(std::string(table_[0].name.data(), 64),
              std::string(c.renamed_to) + std::string(64 - c.renamed_to.size(), ' '));
    EXPECT_EQ(table_[0].disk, 3);
    EXPECT_EQ(table_[0].minute, 10);
    EXPECT_NE(message_area().find("Renamed to " + std::string(c.renamed_to)), std::string::npos);
    for (const std::string& name : pty::list_dir(disk_.path()))
      std::filesystem::remove(disk_ / name);
  }
}

TEST_F(UpdateOldSetTest, RenameSkipsTheNamesOfOtherFilesOfTheSet) {
  // -A.TXT lies on another disk, --A.TXT is gathered and comes later, ---A.TXT is free here.
  copy("A.TXT");
  copy("B.TXT");
  // Names are compared without folder and without regard to case, so this record rules out --A.TXT
  // although no such file is on drive A.
  scratch_.append(gathered_record("C:\\X\\--a.txt"));
  FileTable old_entries = {entry_of("A.TXT", -1), entry_of("-A.TXT", 2), entry_of("B.TXT", -1)};
  update(old_entries, "rrr");
  EXPECT_EQ(pty::list_dir(disk_.path()), (std::vector<std::string>{"---A.TXT", "-B.TXT"}));
  EXPECT_EQ(scratch_names(),
            (std::vector<std::string>{"C:\\X\\--a.txt", "---A.TXT", "-A.TXT", "-B.TXT"}));
}

TEST_F(UpdateOldSetTest, RenameFailsWhenEveryNameIsTaken) {
  const struct {
    std::string_view name;
    std::vector<std::string_view> taken;
  } cases[] = {
      {"--------.TXT", {}},
      {"A.TXT",
       {"-A.TXT", "--A.TXT", "---A.TXT", "----A.TXT", "-----A.TXT", "------A.TXT", "-------A.TXT"}},
  };
  for (const auto& c : cases) {
    const std::string old_copy = copy(c.name);
    for (std::string_view taken : c.taken)
      pty::write_file(disk_ / taken, "taken");
    FileTable old_entries = {entry_of(c.name, -1)};
    // For --------.TXT there is no candidate to begin with; for A.TXT all seven possible names are
    // on the disk. Either way the run ends with the copy in place and nothing overwritten.
    expect_closing_message(end_of([&] { update(old_entries, "rr"); }), "/DSPAN: Rename failure!");
    EXPECT_EQ(pty::read_file(old_copy), "old copy of " + std::string(c.name));
    EXPECT_EQ(pty::list_dir(disk_.path()).size(), c.taken.size() + 1);
    for (const std::string& name : pty::list_dir(disk_.path()))
      std::filesystem::remove(disk_ / name);
  }
}

TEST_F(UpdateOldSetTest, CopyThatCannotBeDeletedStopsTheRun) {
  const std::string read_only = copy("RO.TXT");
  // The host would delete a file of this mode, since it looks at the permissions of the directory;
  // the refusal has to come from the program honouring the read-only state.
  ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
  const std::string_view names[] = {"RO.TXT", "MISSING.TXT"};
  for (std::string_view name : names) {
    FileTable old_entries = {entry_of(name, -1)};
    expect_closing_message(end_of([&] { update(old_entries, "rd"); }),
                           "/DSPAN: Delete failure!...Aborted!");
  }
  EXPECT_TRUE(pty::file_exists(read_only));
}

TEST_F(UpdateOldSetTest, BlankNameStopsTheRun) {
  FileTable old_entries = {entry_of("", -1)};
  expect_closing_message(end_of([&] { update(old_entries, "rd"); }), "XNAM NAME ERROR");
}

TEST_F(UpdateOldSetTest, EscapeAtTheDiskRequestTouchesNothing) {
  copy("OLD.TXT");
  FileTable old_entries = {entry_of("OLD.TXT", -1)};
  expect_closing_message(end_of([&] {
                           // Two literals, because a hex escape takes in all hex digits that
                           // follow it and d is one: joined, they would be read as the single
                           // number 1bd.
                           update(old_entries,
                                  "\x1b"
                                  "d");
                         }),
                         "/DSPAN: User invoked abort");
  EXPECT_TRUE(pty::file_exists(disk_ / "OLD.TXT"));
  // The d is still waiting, so no question followed the Escape.
  EXPECT_EQ(keys_left_, "d");
}

TEST_F(UpdateOldSetTest, FreedDisksComeInOrderWithoutRepeatsAndEndWithTheResumeDisk) {
  const struct {
    std::vector<FileRecord> entries;
    std::string keys;  // 'r' for a disk request, so that a request missed renames a copy
    int resume_disk;
    // In the first case disk 2 loses two copies but is listed once. In the second the keys rename
    // B.TXT and delete C.TXT, so disk 3 is freed by that one deletion, and the final 3 is the
    // resume disk, added although it repeats the number before it. With no outdated entry no key
    // is read and the resume disk stands alone.
    std::vector<int> freed;
  } cases[] = {
      {{entry_of("A.TXT", -2), entry_of("B.TXT", -2), entry_of("C.TXT", -5), entry_of("D.TXT", 7)},
       "rddrd",
       6,
       {2, 5, 6}},
      {{entry_of("A.TXT", -2), entry_of("B.TXT", -3), entry_of("C.TXT", -3)},
       "rdrrd",
       3,
       {2, 3, 3}},
      {{entry_of("A.TXT", 1), entry_of("B.TXT", 0)}, "", 1, {1}},
  };
  for (const auto& c : cases) {
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
      copy(name);
    FileTable old_entries = c.entries;
    EXPECT_EQ(update(old_entries, c.keys, c.resume_disk), c.freed) << c.keys;
    EXPECT_EQ(keys_left_, "") << c.keys;
    EXPECT_FALSE(pty::file_exists(disk_ / "-A.TXT")) << c.keys;
    for (const std::string& name : pty::list_dir(disk_.path()))
      std::filesystem::remove(disk_ / name);
    scratch_names();
  }
}

TEST_F(UpdateOldSetTest, DestinationIsUsedAsTyped) {
  std::filesystem::create_directory(disk_ / "TEMP");
  copy("TEMP/README.TXT");
  FileTable old_entries = {entry_of("README.TXT", -1)};
  // The folder is joined to the name with a backslash, and the file and both messages must use
  // that same full path.
  update(old_entries, "rd", 1, "A:\\TEMP");
  EXPECT_FALSE(pty::file_exists(disk_ / "TEMP/README.TXT"));
  const std::string shown = message_area();
  EXPECT_NE(shown.find("A:\\TEMP\\README.TXT (D/R)?"), std::string::npos) << shown;
  EXPECT_NE(shown.find("A:\\TEMP\\README.TXT deleted"), std::string::npos) << shown;
}

}  // namespace
