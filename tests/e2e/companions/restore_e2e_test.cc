// dspan-restore run for real on a set dspan made: the whole set back byte for byte with its
// dates, chosen names from their disks only, files already in the target kept, the disks never
// written, and every wait left by Escape or the end of input.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "harness/companion_run.h"
#include "harness/companion_trace.h"
#include "harness/set_run.h"
#include "pty/pty_session.h"
#include "pty/temp_tree.h"

namespace {

using companion_run::reports_in;
using Lines = std::vector<std::string>;
using Names = std::vector<std::string>;

constexpr std::string_view abort_line = "/DSPAN-RESTORE: User invoked abort";
// Kept in the order of names, as it is compared with directory listings. Disk 1 of the set holds
// A.DAT and D.TXT, disk 2 holds B.DAT and C.TXT, and disk 3 holds E.TXT and the index; the disks
// expected in the tests below follow from this.
const Names all_files = {"A.DAT", "B.DAT", "C.TXT", "D.TXT", "E.TXT"};

class RestoreTest : public companion_run::CompanionTest {
 protected:
  /// Where the files go: a directory two levels below one that exists, so both are made.
  std::string target() const { return target_dir_ / "restored/set"; }
  std::string restored(std::string_view name) const { return target() + "/" + std::string(name); }
  /// What the target holds; nothing while it has not been made.
  Names target_names() const {
    // A target that was never made and an empty one look the same here. A test that must tell them
    // apart asks file_exists itself.
    return pty::file_exists(target()) ? pty::list_dir(target()) : Names{};
  }

  // The names follow the target on the command line; without names the whole set is restored. The
  // program then runs in a session that the test answers key by key or with run_to_end.
  set_run::SetRun& start_restore(std::vector<std::string> names = {}) {
    std::vector<std::string> args = {"A:", target()};
    args.insert(args.end(), names.begin(), names.end());
    return start_program(pty::restore_binary(), args);
  }

  set_run::SetRun& start_verify(std::vector<std::string> args) {
    return start_program(pty::verify_binary(), std::move(args));
  }

  /// Expects `name` in the target byte for byte as its source, dated as its copy: the source's
  /// minute, 0 seconds.
  void expect_restored(std::string_view name) {
    // Fits only files whose source and copy are both as the fixture made them: the bytes are
    // compared with the source and the date with one fixed time. Tests that alter either one
    // compare with the disk's copy instead. A missing file leaves this helper only, and the
    // calling test goes on.
    SCOPED_TRACE(std::string(name));
    ASSERT_TRUE(pty::file_exists(restored(name)));
    EXPECT_EQ(pty::read_file(restored(name)), pty::read_file(source(name)));
    EXPECT_EQ(set_run::time_text(pty::mtime(restored(name))), "1992-08-27 09:05:00");
  }

  // Fills the text up with spaces to 38 columns, the width of the window's lines, so that a whole
  // line can be compared. Longer text would be cut off at 38.
  static std::string line38(std::string text) {
    text.resize(38, ' ');
    return text;
  }

  /// The lines of the summary from its first, empty when it is not shown.
  static Lines summary_of(const set_run::SetRun& run) {
    // Looks for the first of four lines that belong together: restored, bytes, kept, and missing
    // with differing. The bound i + 4 keeps the returned range inside the lines; of 10 lines, the
    // last start tried is 6. Callers pick lines by position, so a summary that is not shown makes
    // their at() throw.
    const Lines lines = run.message_lines();
    for (std::size_t i = 0; i + 4 <= lines.size(); ++i) {
      if (lines[i].find("files restored.") != std::string::npos)
        return {lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(i + 4)};
    }
    return {};
  }

  pty::TempDir target_dir_;
};

TEST_F(RestoreTest, WholeSetComesBackByteForByteWithItsDates) {
  // Taken before the run and compared after it, to show that restoring left the disks as they
  // were.
  const companion_run::Tree before = every_disk();
  set_run::SetRun& run = start_restore();
  ASSERT_TRUE(run.wait_for_key());
  EXPECT_EQ(run.session().text_at(5, 30, 20), "BelTor DSPAN Restore");
  EXPECT_EQ(run.message_lines().at(0), line38("RESTORE mode selected"));
  EXPECT_EQ(run.run_to_end(), 0) << run.session().screen_text();
  // The run first wants the last disk, for its index, and that request is not in this list. Disk 3
  // appears because it is asked for by number again when its own files are due.
  EXPECT_EQ(run.asked, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(pty::list_dir(target()), all_files);
  for (const std::string& name : all_files)
    expect_restored(name);
  EXPECT_EQ(summary_of(run),
            (Lines{line38("         5 files restored."), line38("     31500 bytes."),
                   line38("         0 kept, already there."),
                   line38("         0 missing,     0 differing.")}));
  EXPECT_TRUE(run.showed(line38("A:\\B.DAT")));
  EXPECT_TRUE(run.wrote_line("/DSPAN-RESTORE: $End"));
  EXPECT_EQ(reports_in(run.session().output(), "dspan-restore"), Lines{});
  EXPECT_EQ(every_disk(), before);
}

TEST_F(RestoreTest, SetCheckedDamagedCheckedAgainAndRestored) {
  // The undamaged set has to pass first; otherwise the findings below could come from the set
  // itself and not from the changes made to it.
  set_run::SetRun& clean = start_verify({"A:", "C:\\*.*"});
  EXPECT_EQ(clean.run_to_end(), 0);

  // A copy's bytes changed in the same size and date, a copy removed, a file the index does not
  // list, a source edited since.
  std::string copy = pty::read_file(on_disk(2, "C.TXT"));
  // Flipping one bit is sure to change the byte. Index 7 is the eighth byte, which the report
  // below counts as byte 8.
  copy[7] = static_cast<char>(copy[7] ^ 1);
  pty::write_file(on_disk(2, "C.TXT"), copy);
  // Writing the file gave it the present time. With the old date back, and the size unchanged,
  // only a comparison of the bytes can find the change.
  pty::set_mtime(on_disk(2, "C.TXT"), {1992, 8, 27, 9, 5, 0});
  ASSERT_EQ(::unlink(on_disk(1, "D.TXT").c_str()), 0);
  pty::write_file(on_disk(2, "STRAY.TXT"), "stray");
  pty::write_file(source("E.TXT"), "edited");
  pty::set_mtime(source("E.TXT"), {1992, 8, 28, 10, 0, 0});

  set_run::SetRun& damaged = start_verify({"A:", "C:\\*.*"});
  // Four changes were made and four findings are expected, one for each, with status 1.
  EXPECT_EQ(damaged.run_to_end(), 1);
  EXPECT_EQ(reports_in(damaged.session().output(), "dspan-verify"),
            (Lines{"dspan-verify: C:\\E.TXT: newer than its copy on disk 3",
                   "dspan-verify: A:\\D.TXT on disk 1: missing",
                   "dspan-verify: A:\\STRAY.TXT on disk 2: not listed in the index",
                   "dspan-verify: C:\\C.TXT: differs from its copy on disk 2 at byte 8"}));

  // Restoring reads only the disks, so of the four findings just the missing copy matters to it:
  // the changed C.TXT comes back as it stands, the stray file is not in the index, and the edited
  // source is not looked at.
  set_run::SetRun& run = start_restore();
  EXPECT_EQ(run.run_to_end(), 1);
  EXPECT_EQ(reports_in(run.session().output(), "dspan-restore"),
            (Lines{"dspan-restore: A:\\D.TXT on disk 1: missing, not restored"}));
  EXPECT_EQ(pty::list_dir(target()), (Names{"A.DAT", "B.DAT", "C.TXT", "E.TXT"}));
  expect_restored("A.DAT");
  expect_restored("B.DAT");
  EXPECT_EQ(pty::read_file(restored("C.TXT")), copy);  // as the disk holds it
  // Compared with the copy on disk 3, because the source was edited after the set was made.
  EXPECT_EQ(pty::read_file(restored("E.TXT")), pty::read_file(on_disk(3, "E.TXT")));
  // C.TXT is not counted as differing: its size is still the one listed, and the flipped bit goes
  // unnoticed here.
  EXPECT_EQ(summary_of(run).at(3), line38("         1 missing,     0 differing."));
}

// The copy is shortened from the 1500 bytes listed in the index to 1400 and dated 09:07. The
// restored file must have the bytes and the date of the copy that was found, and the run ends with
// status 1 although the file was written.
TEST_F(RestoreTest, CopyOfAnotherSizeIsRestoredAsFoundAndReported) {
  pty::write_sized_file(on_disk(3, "E.TXT"), 1400, 5);
  pty::set_mtime(on_disk(3, "E.TXT"), {1992, 8, 27, 9, 7, 0});
  set_run::SetRun& run = start_restore({"E.TXT"});
  EXPECT_EQ(run.run_to_end(), 1);
  EXPECT_EQ(reports_in(run.session().output(), "dspan-restore"),
            (Lines{"dspan-restore: A:\\E.TXT on disk 3: 1400 bytes, the index lists 1500; restored "
                   "as found"}));
  EXPECT_EQ(pty::read_file(restored("E.TXT")), pty::read_file(on_disk(3, "E.TXT")));
  EXPECT_EQ(set_run::time_text(pty::mtime(restored("E.TXT"))), "1992-08-27 09:07:00");
}

// A line holds 38 columns. "1400 bytes, the index lists 1500;" takes 33, and " restored" would
// make it 42, so the text goes on in the next line. In the same way "kept, a file of that name is
// already" takes 36, and " there" no longer fits.
TEST_F(RestoreTest, FindingsInTheWindowBreakBetweenWords) {
  pty::write_sized_file(on_disk(3, "E.TXT"), 1400, 5);
  pty::set_mtime(on_disk(3, "E.TXT"), {1992, 8, 27, 9, 7, 0});
  pty::write_file(restored("A.DAT"), "there before");
  set_run::SetRun& run = start_restore({"E.TXT", "A.DAT"});
  EXPECT_EQ(run.run_to_end(), 1);
  EXPECT_TRUE(companion_run::showed_lines(
      run, {"A:\\E.TXT on disk 3", "1400 bytes, the index lists 1500;", "restored as found"}))
      << run.session().screen_text();
  EXPECT_TRUE(companion_run::showed_lines(run, {"kept, a file of that name is already", "there"}))
      << run.session().screen_text();
}

TEST_F(RestoreTest, ReportsOnTheWindowsTerminalFollowTheClosingMessage) {
  ASSERT_EQ(::unlink(on_disk(2, "B.DAT").c_str()), 0);
  set_run::SetRun& run = start_restore({"B.DAT"});
  EXPECT_EQ(run.run_to_end(), 1);
  // Written while the window stands, the report would be drawn over at once.
  EXPECT_EQ(
      companion_run::rows_from(run.session(), "/DSPAN-RESTORE"),
      (Lines{"/DSPAN-RESTORE: $End", "dspan-restore: A:\\B.DAT on disk 2: missing, not restored"}))
      << run.session().screen_text();
}

// One run with chosen names: the disks it must ask for, in order, what it must leave in the
// target, and its reports. A run with no reports is expected to end with status 0, any other with
// 1.
struct Choice {
  std::string name;
  Names names;
  std::vector<int> asked;
  Names restored;
  Lines reports;
};

TEST_F(RestoreTest, ChosenNamesAskOnlyForTheDisksHoldingThem) {
  // Names match in either case, as "e.txt" shows. "?.DAT" takes A.DAT from disk 1 and B.DAT from
  // disk 2, and "E.*" takes E.TXT from disk 3, hence the three requests. A name that matches
  // nothing is reported, but the other names are still restored.
  const std::vector<Choice> choices = {
      {"one file of disk 2", {"B.DAT"}, {2}, {"B.DAT"}, {}},
      {"the last disk, though it is in the drive", {"e.txt"}, {3}, {"E.TXT"}, {}},
      {"wildcards over disks 1 and 3",
       {"?.DAT", "E.*"},
       {1, 2, 3},
       {"A.DAT", "B.DAT", "E.TXT"},
       {}},
      {"a name of no file",
       {"D.TXT", "NOPE.*"},
       {1},
       {"D.TXT"},
       {"dspan-restore: NOPE.*: no file of the set has that name"}},
  };
  for (const Choice& choice : choices) {
    SCOPED_TRACE(choice.name);
    // The run before may have left another disk in the drive, and its files in the target would be
    // kept and reported, so both are set back for each choice.
    disks_.insert(3);
    std::filesystem::remove_all(target());
    set_run::SetRun& run = start_restore(choice.names);
    EXPECT_EQ(run.run_to_end(), choice.reports.empty() ? 0 : 1);
    EXPECT_EQ(run.asked, choice.asked);
    EXPECT_EQ(pty::list_dir(target()), choice.restored);
    for (const std::string& name : choice.restored)
      expect_restored(name);
    EXPECT_EQ(reports_in(run.session().output(), "dspan-restore"), choice.reports);
  }
}

TEST_F(RestoreTest, FileAlreadyInTheTargetIsKeptAndNoLinkIsWrittenThrough) {
  pty::write_file(restored("C.TXT"), "mine");
  pty::write_file(target_dir_ / "elsewhere", "not to be touched");
  ASSERT_EQ(::symlink((target_dir_ / "elsewhere").c_str(), restored("D.TXT").c_str()), 0);
  // This link points to a file that does not exist. A check that follows links would find the name
  // free, and writing through it would create "nowhere".
  ASSERT_EQ(::symlink((target_dir_ / "nowhere").c_str(), restored("E.TXT").c_str()), 0);
  set_run::SetRun& run = start_restore();
  EXPECT_EQ(run.run_to_end(), 1);
  EXPECT_EQ(pty::read_file(restored("C.TXT")), "mine");
  EXPECT_EQ(pty::read_file(target_dir_ / "elsewhere"), "not to be touched");
  EXPECT_FALSE(pty::file_exists(target_dir_ / "nowhere"));
  // lstat looks at the link itself; stat would follow it and fail, as it leads nowhere.
  struct stat link {};
  ASSERT_EQ(::lstat(restored("E.TXT").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  expect_restored("A.DAT");
  expect_restored("B.DAT");
  const std::string kept = ": kept, a file of that name is already there";
  // The reports come in the order of the disks, not of the names: D.TXT from disk 1, C.TXT from
  // disk 2, E.TXT from disk 3.
  EXPECT_EQ(reports_in(run.session().output(), "dspan-restore"),
            (Lines{"dspan-restore: " + restored("D.TXT") + kept,
                   "dspan-restore: " + restored("C.TXT") + kept,
                   "dspan-restore: " + restored("E.TXT") + kept}));
  EXPECT_EQ(summary_of(run).at(2), line38("         3 kept, already there."));
}

// Only disk 1 holds A.DAT. The first Enter accepts the last disk with the index, then disk 1 is
// asked for and disk 2 is put in instead; the run must refuse it and repeat the request without
// giving up.
TEST_F(RestoreTest, DiskHoldingNoneOfItsFilesIsRefusedAndAskedForAgain) {
  set_run::SetRun& run = start_restore({"A.DAT"});
  ASSERT_TRUE(run.wait_for_key());
  run.press(set_run::enter);
  ASSERT_TRUE(run.wait_for_key());
  ASSERT_EQ(run.disk_asked(), 1);
  run.insert_and_press(2);  // the wrong disk
  ASSERT_TRUE(run.wait_for_key());
  EXPECT_NE(run.session().row_text(20).find("This is not disk   1 of the set"), std::string::npos)
      << run.session().screen_text();
  EXPECT_NE(run.session().row_text(21).find("Please insert disk   1"), std::string::npos);
  // The target is made once the first disk is taken, so that nothing is written before.
  EXPECT_EQ(target_names(), Names{});
  run.insert_and_press(1);
  EXPECT_EQ(run.run_to_end(), 0);
  expect_restored("A.DAT");
}

/// A wait of the run and the keys that lead to it from the start.
struct Wait {
  std::string name;
  int inserted_first;  ///< the disk in the drive at the start
  std::string keys;    ///< answered before the wait
};

// The two details that lead to each wait are the disk in the drive and the number of Enters. Disk
// 1 in place of the last one has no index, which gives the second wait. With disk 3 the first
// Enter leads to the request for disk 1, and a second Enter with disk 3 still in the drive gets it
// refused.
const std::vector<Wait> waits = {
    {"the request for the last disk", 3, ""},
    {"DSPAN.$$$ file not found", 1, "\r"},
    {"the request for disk 1", 3, "\r"},
    {"disk 1 asked for again after disk 3 was refused", 3, "\r\r"},
};

TEST_F(RestoreTest, EscapeAtEveryWaitStopsWithStatusTwo) {
  for (const Wait& wait : waits) {
    SCOPED_TRACE(wait.name);
    disks_.insert(wait.inserted_first);
    const companion_run::Tree before = every_disk();
    set_run::SetRun& run = start_restore();
    for (const char key : wait.keys) {
      // Each key is sent only once the program waits for one, so that it answers the question it
      // is meant for.
      ASSERT_TRUE(run.wait_for_key());
      run.press(std::string(1, key));
    }
    ASSERT_TRUE(run.wait_for_key());
    run.session().send(set_run::escape);
    EXPECT_EQ(run.session().wait_exit(), 2);
    EXPECT_TRUE(run.wrote_line(abort_line)) << run.session().output();
    EXPECT_EQ(every_disk(), before);
    // None of these waits comes after a disk's files were read, so the target must still hold
    // nothing.
    EXPECT_EQ(target_names(), Names{});
  }
  // Stopped at the request for disk 2: what disk 1 gave stays, whole, and nothing else.
  set_run::SetRun& run = start_restore();
  ASSERT_TRUE(run.wait_for_key());
  run.press(set_run::enter);
  ASSERT_TRUE(run.wait_for_key());
  run.insert_and_press(1);
  // The next wait comes only after the files of disk 1 have been restored, so Escape arrives
  // between two disks and not in the middle of a file.
  ASSERT_TRUE(run.wait_for_key());
  ASSERT_EQ(run.disk_asked(), 2);
  run.session().send(set_run::escape);
  EXPECT_EQ(run.session().wait_exit(), 2);
  EXPECT_EQ(pty::list_dir(target()), (Names{"A.DAT", "D.TXT"}));
  expect_restored("A.DAT");
  expect_restored("D.TXT");
}

TEST_F(RestoreTest, EndOfInputAtEveryWaitStopsWithStatusTwo) {
  for (const Wait& wait : waits) {
    SCOPED_TRACE(wait.name);
    disks_.insert(wait.inserted_first);
    std::string keys = wait.keys;
    // This run has no terminal, so Enter is given as a line feed in its input. The input ends
    // after these keys, and the wait being tested is the one that finds no more.
    for (char& key : keys)
      key = '\n';
    const pty::PlainRun run = run_plain(pty::restore_binary(), {"A:", target()}, keys);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.out.find(std::string(abort_line) + "\r\n"), std::string::npos) << run.out;
    EXPECT_EQ(target_names(), Names{});
  }
}

TEST_F(RestoreTest, DamagedIndexIsAnErrorReportAndNothingIsWritten) {
  std::string index = pty::read_file(on_disk(3, "DSPAN.$$$"));
  // Each index line takes 45 bytes with its line end, so 4 * 45 + 40 = 220 is column 40 of the
  // fifth line, the line the report has to name. Three characters replace three, so the lines
  // after it stay where they are.
  index.replace(4 * 45 + 40, 3, " x1");
  pty::write_file(on_disk(3, "DSPAN.$$$"), index);
  const companion_run::Tree before = every_disk();
  const pty::PlainRun run = run_plain(pty::restore_binary(), {"A:", target()}, "\n\n\n\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "dspan-restore: damaged index A:\\DSPAN.$$$, line 5\n");
  // Asks for the upper of the two directories, which shows that not even the way to the target was
  // made.
  EXPECT_FALSE(pty::file_exists(target_dir_ / "restored"));
  EXPECT_EQ(every_disk(), before);
}

TEST_F(RestoreTest, TargetOnTheSetsDriveIsRefusedBeforeAnythingIsWritten) {
  // The same directory in the drive once as a DOS path and once as a path of the host. The report
  // must repeat the target as it was typed.
  for (const std::string& on_drive : {std::string("A:\\OUT"), disks_.drive_root() + "/OUT"}) {
    SCOPED_TRACE(on_drive);
    const companion_run::Tree before = every_disk();
    const pty::PlainRun run = run_plain(pty::restore_binary(), {"A:", on_drive}, "\n\n\n\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "dspan-restore: the target " + on_drive +
                           " lies on the set's drive; its disks are never written\n");
    EXPECT_EQ(every_disk(), before);
  }
}

TEST_F(RestoreTest, CopyThatCannotBeOpenedIsReportedWithItsReason) {
  if (!companion_run::have_strace())
    GTEST_SKIP() << "strace is not installed; it makes the copy unreadable";
  // No descriptor left at the copy's open, as a descriptor limit gives it.
  set_run::SetRun& run = start_program(
      std::string(companion_run::strace_binary),
      {"-f", "-o", "/dev/null", "-e", "trace=openat", "-P", disks_.drive_root() + "/A.DAT", "-e",
       "inject=openat:error=EMFILE", pty::restore_binary(), "A:", target()},
      {{"ASAN_OPTIONS", "detect_leaks=0"}});
  // The failed open costs only that one file: the run goes on with the other four and ends with
  // status 1.
  EXPECT_EQ(run.run_to_end(), 1) << run.session().screen_text();
  EXPECT_EQ(reports_in(run.session().output(), "dspan-restore"),
            Lines{"dspan-restore: A:\\A.DAT on disk 1: cannot be read: too many open files"});
  EXPECT_EQ(target_names(), (Names{"B.DAT", "C.TXT", "D.TXT", "E.TXT"}));
}

TEST_F(RestoreTest, TargetOnADiskOfTheSetHoweverSpeltIsRefusedBeforeAnythingIsWritten) {
  // Disk 1's folder reached through a link of its own beside the set.
  const std::string link_to_disk_1 = target_dir_ / "to-disk-1";
  ASSERT_EQ(::symlink(disks_.disk(1).c_str(), link_to_disk_1.c_str()), 0);
  // `more` holds environment variables for that run alone, such as a second drive letter for the
  // set's folder.
  struct Spelling {
    std::string target;
    set_run::Environment more;
  };
  const std::vector<Spelling> spellings = {
      // Disk 1's own folder while the last disk is in the drive: it is disk 1 once asked for.
      {disks_.disk(1) + "/OUT", {}},
      {disks_.disk(3) + "/NEW/../OUT", {}},
      {link_to_disk_1 + "/OUT/DEEP", {}},
      // Another drive letter for the same root.
      {"B:\\OUT", {{"DSPAN_DRIVE_B", disks_.drive_root()}}},
  };
  for (const Spelling& spelling : spellings) {
    SCOPED_TRACE(spelling.target);
    // With disk 3 in the drive, a path into disk 1's folder is not under what the drive shows at
    // the start. The program has to see that it belongs to the set all the same.
    disks_.insert(3);
    const companion_run::Tree before = every_disk();
    set_run::SetRun& run =
        start_program(pty::restore_binary(), {"A:", spelling.target}, spelling.more);
    EXPECT_EQ(run.run_to_end(), 1) << run.session().screen_text();
    // The session's output holds the drawn window as well, so the report is searched for and not
    // compared as a whole.
    EXPECT_NE(run.session().output().find("dspan-restore: the target " + spelling.target +
                                          " lies on the set's drive; its disks are never written"),
              std::string::npos)
        << run.session().output();
    EXPECT_EQ(every_disk(), before);
  }
}

TEST_F(RestoreTest, UsersOwnFileOfTheUnfinishedNameInTheTargetOutlivesTheRun) {
  const std::string theirs = target_dir_ / "theirs.txt";
  const std::string held = restored("DSPAN-PARTIAL.$$$");
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link" : "a file");
    std::filesystem::remove_all(target());
    // The directory is made by the test, as the user's file must already lie there when the run
    // starts.
    std::filesystem::create_directories(target());
    pty::write_file(theirs, "not dspan's");
    if (link)
      ASSERT_EQ(::symlink(theirs.c_str(), held.c_str()), 0);
    else
      pty::write_file(held, "mine");
    disks_.insert(3);
    set_run::SetRun& run = start_restore();
    EXPECT_EQ(run.run_to_end(), 0) << run.session().screen_text();
    EXPECT_EQ(target_names(),
              (Names{"A.DAT", "B.DAT", "C.TXT", "D.TXT", "DSPAN-PARTIAL.$$$", "E.TXT"}));
    // Reading through the link gives the text of the file it leads to, so this check and the next
    // one show that neither the name nor the file behind it was overwritten. That the name was
    // taken must not cost the run a file or its status 0.
    EXPECT_EQ(pty::read_file(held), link ? "not dspan's" : "mine");
    EXPECT_EQ(pty::read_file(theirs), "not dspan's");
    for (const std::string& name : all_files)
      expect_restored(name);
  }
}

TEST_F(RestoreTest, TracedRunOpensNothingOnTheDisksForWriting) {
  if (!companion_run::have_strace())
    GTEST_SKIP() << "strace is not installed; it proves from outside what the run opened";
  pty::TempDir trace_dir;
  const std::string log = trace_dir / "trace.log";
  set_run::SetRun& run =
      start_program(std::string(companion_run::strace_binary),
                    companion_run::traced(log, pty::restore_binary(), {"A:", target()}),
                    {{"ASAN_OPTIONS", "detect_leaks=0"}});
  EXPECT_EQ(run.run_to_end(), 0) << run.session().screen_text();
  // A file on a disk can appear in the log under the drive's folder or under the folder of the
  // disk itself, so both kinds of path are searched.
  const std::vector<std::string> disks = {disks_.drive_root(), disks_.disk(1), disks_.disk(2),
                                          disks_.disk(3)};
  const companion_run::TracedFiles on_disks = companion_run::files_under(log, disks);
  EXPECT_EQ(on_disks.changes, std::vector<std::string>{});
  // An empty list of changes would prove nothing if the log had missed the disks. A read found
  // there, and the changes found in the target below, show that the trace did record the run.
  EXPECT_TRUE(on_disks.read.contains(disks_.drive_root() + "/A.DAT"));
  // What it writes, it writes in the target.
  EXPECT_NE(companion_run::files_under(log, {target()}).changes, std::vector<std::string>{});
}

}  // namespace

namespace {

class RestoreInterruptionTest : public RestoreTest {};

TEST_F(RestoreInterruptionTest, SignalWhileAFileIsWrittenLeavesTheFilesBeforeItAndNothingOfIt) {
  if (!companion_run::have_strace())
    GTEST_SKIP() << "strace is not installed; it sends the signal at a known moment";
  // The stamp of a restored file is the one utimensat of a run: the second comes while the
  // second file of disk 2, B.DAT, is written whole but not yet under its name.
  set_run::SetRun& run = start_program(std::string(companion_run::strace_binary),
                                       {"-f", "-o", "/dev/null", "-e", "trace=utimensat", "-e",
                                        "inject=utimensat:signal=SIGTERM:when=2",
                                        pty::restore_binary(), "A:", target(), "C.TXT", "B.DAT"},
                                       {{"ASAN_OPTIONS", "detect_leaks=0"}});
  // A shell's way of telling a signal: 128 + 15 = 143. C.TXT was finished before the signal and
  // stays; B.DAT must not be there, neither under its own name nor under an unfinished one.
  EXPECT_EQ(run.run_to_end(), 128 + SIGTERM) << run.session().screen_text();
  EXPECT_TRUE(run.wrote_line(abort_line)) << run.session().output();
  EXPECT_EQ(target_names(), Names{"C.TXT"});
  expect_restored("C.TXT");
}

TEST_F(RestoreInterruptionTest, SignalAtAPromptEndsWithItsStatus) {
  set_run::SetRun& run = start_restore();
  ASSERT_TRUE(run.wait_for_key());
  // Accepts the last disk, so the signal arrives while the run waits for disk 1. Its status is 128
  // + 1 = 129, not the 2 that Escape gives.
  run.press(set_run::enter);
  ASSERT_TRUE(run.wait_for_key());
  run.session().signal(SIGHUP);
  EXPECT_EQ(run.session().wait_exit(), 128 + SIGHUP);
  EXPECT_TRUE(run.wrote_line(abort_line)) << run.session().output();
}

}  // namespace

namespace {

/// A set on the host's own disk with files large enough to be copied inside it.
class LargeFileRestoreTest : public set_run::SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    // The size is 1572871 bytes. The 7 bytes beyond a round number make the last piece of the copy
    // a short one, which a loop over full blocks could lose.
    add("BIG.DAT", 1536 * 1024 + 7, a_time, 11);
    add("MID.DAT", 300 * 1024, a_time, 12);
    add("SMALL.TXT", 900, a_time, 13);
    run_session("N", {"C:\\*.*"}, "", "");
    // A failure while the set is made becomes a fatal one here, and GoogleTest then skips the
    // test's body, which would be restoring from an incomplete set.
    ASSERT_FALSE(HasFailure());
  }

  // With arguments for strace, strace becomes the program that is started, and its own arguments,
  // the restore program, "A:" and the target follow in that order. With none, the restore program
  // is started directly.
  set_run::SetRun& start_restore(std::vector<std::string> strace_args) {
    std::vector<std::string> args = {"A:", target()};
    std::string binary = pty::restore_binary();
    if (!strace_args.empty()) {
      strace_args.push_back(binary);
      args.insert(args.begin(), strace_args.begin(), strace_args.end());
      binary = std::string(companion_run::strace_binary);
    }
    pty::Options options = set_run::set_options(disks_, sources_.path(), std::move(args), "",
                                                {{"ASAN_OPTIONS", "detect_leaks=0"}});
    options.binary = binary;
    // Ends the life of the run before, so a reference returned by an earlier call must not be used
    // after this one.
    run_.reset();
    run_.emplace(disks_, std::move(options));
    return *run_;
  }

  std::string target() const { return target_dir_ / "out"; }

  pty::TempDir target_dir_;
};

TEST_F(LargeFileRestoreTest, EveryFileComesBackWholeWhetherTheDiskCopiesItOrNot) {
  struct Case {
    std::string_view name;
    std::vector<std::string> strace_args;  // none: no strace
  };
  // EXDEV on each copy_file_range call leaves only reading and writing. "when=2+2" fails the
  // second call, the fourth and so on, so a copy can break off after part of a file is written and
  // has to go on without losing or repeating bytes.
  const std::vector<Case> cases = {
      {"copied inside the disk", {}},
      {"the disk refuses to copy",
       {"-f", "-o", "/dev/null", "-e", "inject=copy_file_range:error=EXDEV"}},
      {"every second copy inside the disk fails",
       {"-f", "-o", "/dev/null", "-e", "inject=copy_file_range:error=EIO:when=2+2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    if (!c.strace_args.empty() && !companion_run::have_strace())
      GTEST_SKIP() << "strace is not installed; it fails the copies inside the disk";
    // Files left by the case before would be kept and not written again, and this case would then
    // check the earlier run's files.
    std::filesystem::remove_all(target());
    set_run::SetRun& run = start_restore(c.strace_args);
    EXPECT_EQ(run.run_to_end(), 0) << run.session().screen_text();
    EXPECT_EQ(pty::list_dir(target()), (Names{"BIG.DAT", "MID.DAT", "SMALL.TXT"}));
    for (const std::string name : {"BIG.DAT", "MID.DAT", "SMALL.TXT"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(pty::read_file(target() + "/" + name), pty::read_file(source(name)));
      EXPECT_EQ(set_run::time_text(pty::mtime(target() + "/" + name)), "1992-08-27 09:05:00");
    }
  }
}

}  // namespace
