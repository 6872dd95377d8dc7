// dspan-verify run for real on a set dspan made: a true set found true, every kind of damage
// named, the disks never written, and every wait left by Escape or the end of input.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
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

// Kept without a line ending because the terminal tests hand it to wrote_line, while the test on
// plain input appends CR LF itself before it searches the output.
constexpr std::string_view abort_line = "/DSPAN-VERIFY: User invoked abort";

// The tests built on this fixture expect three exit statuses: 0 for a set found true, 1 for
// findings, a damaged index or a refused set, and 2 for a wait left by Escape or the end of input.
// A change to one of them breaks tests all through this file.
class VerifyTest : public companion_run::CompanionTest {
 protected:
  set_run::SetRun& start_verify(std::vector<std::string> args) {
    return start_program(pty::verify_binary(), std::move(args));
  }

  /// The lines of the summary from its first, empty when it is not shown.
  static Lines summary_of(const set_run::SetRun& run) {
    // The summary is found by its first line and taken as four lines. The bound i + 4 keeps the
    // slice inside the list, so a summary cut short gives an empty result, and a caller's at()
    // then throws instead of reading past the end.
    const Lines lines = run.message_lines();
    for (std::size_t i = 0; i + 4 <= lines.size(); ++i) {
      if (lines[i].find("files listed on") != std::string::npos)
        return {lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(i + 4)};
    }
    return {};
  }

  // Message lines are compared at their full width of 38, trailing blanks included, so expected
  // texts are padded to match. A text longer than 38 characters would be cut without notice.
  static std::string line38(std::string text) {
    text.resize(38, ' ');
    return text;
  }
};

TEST_F(VerifyTest, TrueSetIsCheckedDiskByDiskAndFoundTrue) {
  // What a cut-short run of dspan leaves is no file of the set, nor a stranger to it.
  pty::write_file(on_disk(2, "DSPAN-PARTIAL.$$$"), "half a copy");
  // Taken after the partial file is written, so the comparison at the end also proves that the run
  // left that file alone.
  const companion_run::Tree before = every_disk();
  set_run::SetRun& run = start_verify({"A:", "C:\\*.*"});
  ASSERT_TRUE(run.wait_for_key());
  EXPECT_EQ(run.session().text_at(5, 31, 19), "BelTor DSPAN Verify");
  EXPECT_EQ(run.message_lines().at(0), line38("VERIFY mode selected"));
  EXPECT_EQ(run.run_to_end(), 0) << run.session().screen_text();
  // Disk 3 is asked for last although the run starts by wanting it for the index: the list holds
  // the requests made while checking, in the order of the set.
  EXPECT_EQ(run.asked, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(
      summary_of(run),
      (Lines{line38("         5 files listed on   3 disks."), line38("         5 found as listed."),
             line38("         5 sources the same."), line38("         0 reported.")}));
  EXPECT_TRUE(run.wrote_line("/DSPAN-VERIFY: $End"));
  EXPECT_EQ(reports_in(run.session().output(), "dspan-verify"), Lines{});
  EXPECT_EQ(every_disk(), before);
}

TEST_F(VerifyTest, EveryDamageIsNamedOnItsOwnLine) {
  // A copy's bytes changed in the same size, its date kept; a copy removed; a copy with another
  // minute; a file the index does not list; a source edited since; a source the set never took.
  std::string copy = pty::read_file(on_disk(1, "A.DAT"));
  // XOR with a value other than zero changes the byte whatever it held. Index 100 counts from zero
  // and the report counts from one, hence "at byte 101" below.
  copy[100] = static_cast<char>(copy[100] ^ 0x5A);
  pty::write_file(on_disk(1, "A.DAT"), copy);
  // Writing the file gave it a new date. Without the listed minute put back, the run would report
  // the date too, and the list of findings below would no longer match.
  pty::set_mtime(on_disk(1, "A.DAT"), {1992, 8, 27, 9, 5, 0});
  pty::set_mtime(on_disk(1, "D.TXT"), {1992, 8, 27, 9, 6, 0});
  ASSERT_EQ(::unlink(on_disk(2, "B.DAT").c_str()), 0);
  pty::write_file(on_disk(3, "STRAY.TXT"), "not of the set");
  pty::write_file(source("C.TXT"), "edited");
  // The date in 1993 is later than the copy's in 1992, which gives the "newer than its copy"
  // finding. The changed contents bring no second line for C.TXT.
  pty::set_mtime(source("C.TXT"), {1993, 1, 2, 3, 4, 5});
  add("NEW.TXT", 700);
  // The snapshot holds the damaged disks: the run has to leave the damage as it found it, not the
  // set as it was made.
  const companion_run::Tree before = every_disk();

  const std::string other_minute =
      "dspan-verify: A:\\D.TXT on disk 1: dated 1992-08-27 09:06, "
      "the index lists 1992-08-27 09:05";
  set_run::SetRun& run = start_verify({"A:", "C:\\*.*"});
  EXPECT_EQ(run.run_to_end(), 1) << run.session().screen_text();
  // The whole list is compared, so the order counts as well: first what the sources alone show,
  // then the disks from 1 to 3. On disk 1 the date of D.TXT comes before the difference inside
  // A.DAT.
  EXPECT_EQ(reports_in(run.session().output(), "dspan-verify"),
            (Lines{"dspan-verify: C:\\C.TXT: newer than its copy on disk 2",
                   "dspan-verify: C:\\NEW.TXT: not in the set", other_minute,
                   "dspan-verify: C:\\A.DAT: differs from its copy on disk 1 at byte 101",
                   "dspan-verify: A:\\B.DAT on disk 2: missing",
                   "dspan-verify: A:\\STRAY.TXT on disk 3: not listed in the index"}));
  // Of the 5 files listed, B.DAT is missing and D.TXT has another minute, which leaves 3. A.DAT
  // still counts as found as listed, since its size and minute agree and only its bytes differ.
  // The 6 reported are the six lines above.
  EXPECT_EQ(summary_of(run).at(1), line38("         3 found as listed."));
  EXPECT_EQ(summary_of(run).at(3), line38("         6 reported."));
  EXPECT_TRUE(run.wrote_line("/DSPAN-VERIFY: $End"));
  EXPECT_EQ(every_disk(), before);
}

TEST_F(VerifyTest, FindingsInTheWindowBreakBetweenWords) {
  pty::set_mtime(on_disk(1, "D.TXT"), {1992, 8, 27, 9, 6, 0});
  pty::write_sized_file(on_disk(3, "E.TXT"), 1400, 5);
  pty::set_mtime(on_disk(3, "E.TXT"), {1992, 8, 27, 9, 5, 0});
  set_run::SetRun& run = start_verify({"A:", "C:\\E.TXT"});
  EXPECT_EQ(run.run_to_end(), 1);
  // The break falls where the next word would pass 38 columns: "dated 1992-08-27 09:06, the index"
  // has 33 characters, and " lists" would make it 39. In the second finding, "differs from its
  // copy on disk 3 at" has 34, and " byte" would again make 39.
  EXPECT_TRUE(companion_run::showed_lines(
      run, {"A:\\D.TXT on disk 1", "dated 1992-08-27 09:06, the index", "lists 1992-08-27 09:05"}))
      << run.session().screen_text();
  EXPECT_TRUE(companion_run::showed_lines(
      run, {"C:\\E.TXT", "differs from its copy on disk 3 at", "byte 1401"}))
      << run.session().screen_text();
}

TEST_F(VerifyTest, ReportsOnTheWindowsTerminalFollowTheClosingMessage) {
  ASSERT_EQ(::unlink(on_disk(2, "B.DAT").c_str()), 0);
  set_run::SetRun& run = start_verify({"A:"});
  EXPECT_EQ(run.run_to_end(), 1);
  // Written while the window stands, the report would be drawn over at once.
  EXPECT_EQ(companion_run::rows_from(run.session(), "/DSPAN-VERIFY"),
            (Lines{"/DSPAN-VERIFY: $End", "dspan-verify: A:\\B.DAT on disk 2: missing"}))
      << run.session().screen_text();
}

TEST_F(VerifyTest, GatheringsReportsNameTheProgramThatGathers) {
  pty::write_file(source("EMPTY.TXT"), "");
  set_run::SetRun& run = start_verify({"A:", "C:\\*.*", "C:\\TYPO\\*.*"});
  EXPECT_EQ(run.run_to_end(), 1) << run.session().screen_text();
  const std::string output = run.session().output();
  // No line may carry the name dspan, even for messages about gathering files, because the user
  // started dspan-verify.
  EXPECT_EQ(reports_in(output, "dspan"), Lines{});
  const Lines reports = reports_in(output, "dspan-verify");
  // Each report is looked for on its own, so others may stand between them. The pattern that
  // matches nothing is not counted as a file left out: the count stays at 1, for EMPTY.TXT.
  for (const std::string& expected :
       {std::string("dspan-verify: left out C:\\EMPTY.TXT: an empty file"),
        std::string("dspan-verify: no file gathered from 'C:\\TYPO\\*.*': it matches no file"),
        std::string("dspan-verify: 1 file left out")})
    EXPECT_NE(std::find(reports.begin(), reports.end(), expected), reports.end())
        << expected << "\n"
        << output;
}

TEST_F(VerifyTest, CopyOfAnotherSizeIsNamedWithBothSizes) {
  pty::write_sized_file(on_disk(3, "E.TXT"), 1400, 5);
  // With the listed minute put back, the size is the only thing that disagrees with the index.
  pty::set_mtime(on_disk(3, "E.TXT"), {1992, 8, 27, 9, 5, 0});
  set_run::SetRun& run = start_verify({"A:", "C:\\E.TXT"});
  EXPECT_EQ(run.run_to_end(), 1);
  // One short copy gives two findings. The index check sees 1400 bytes against 1500, and the
  // comparison with the source finds the first 1400 bytes alike, so the first difference is byte
  // 1401, where the copy has ended.
  EXPECT_EQ(reports_in(run.session().output(), "dspan-verify"),
            (Lines{"dspan-verify: A:\\E.TXT on disk 3: 1400 bytes, the index lists 1500",
                   "dspan-verify: C:\\E.TXT: differs from its copy on disk 3 at byte 1401"}));
}

TEST_F(VerifyTest, DiskHoldingNoneOfItsFilesIsRefusedAndAskedForAgain) {
  set_run::SetRun& run = start_verify({"A:"});
  ASSERT_TRUE(run.wait_for_key());
  // This Enter answers the request for the last disk, which holds the index. Only after that does
  // the run ask for disk 1.
  run.press(set_run::enter);
  ASSERT_TRUE(run.wait_for_key());
  ASSERT_EQ(run.disk_asked(), 1);
  run.insert_and_press(1);
  ASSERT_TRUE(run.wait_for_key());
  ASSERT_EQ(run.disk_asked(), 2);
  run.insert_and_press(1);  // disk 1 again
  ASSERT_TRUE(run.wait_for_key());
  EXPECT_NE(run.session().row_text(20).find("This is disk   1 of the set"), std::string::npos)
      << run.session().screen_text();
  EXPECT_NE(run.session().row_text(21).find("Please insert disk   2"), std::string::npos);
  run.insert_and_press(2);
  EXPECT_EQ(run.run_to_end(), 0);
  // Only disk 3 is in the list, because the requests for disks 1 and 2 were answered by hand above
  // and run_to_end met just the one left. The refused disk brings neither a finding nor a status
  // other than 0.
  EXPECT_EQ(run.asked, (std::vector<int>{3}));
  EXPECT_EQ(reports_in(run.session().output(), "dspan-verify"), Lines{});
}

/// A wait of the run and the keys that lead to it from the start, disk 3 in the drive.
struct Wait {
  std::string name;
  int inserted_first;      ///< the disk in the drive at the start
  // The number of keys decides which wait is reached: none stops at the first, one at the second,
  // two at the third. They are written as a terminal's Enter, and the test on plain input turns
  // them into newlines.
  std::string keys;        ///< answered before the wait, one Enter each
  int disk_in_at_the_end;  ///< the disk put in before the last key
};

// The disk in the drive picks the branch. After one Enter, disk 1 leads to the missing index,
// while disk 3 gives the index and leads to the request for disk 1. A second Enter with disk 3
// still in is refused, and disk 1 is asked for again.
const std::vector<Wait> waits = {
    {"the request for the last disk", 3, "", 3},
    {"DSPAN.$$$ file not found", 1, "\r", 1},
    {"the request for disk 1", 3, "\r", 3},
    {"disk 1 asked for again after disk 3 was refused", 3, "\r\r", 3},
};

TEST_F(VerifyTest, EscapeAtEveryWaitStopsWithStatusTwo) {
  for (const Wait& wait : waits) {
    SCOPED_TRACE(wait.name);
    disks_.insert(wait.inserted_first);
    const companion_run::Tree before = every_disk();
    set_run::SetRun& run = start_verify({"A:", "C:\\*.*"});
    for (const char key : wait.keys) {
      // Each key waits for its prompt, so that Escape is sure to meet the wait named in the trace
      // and not an earlier one.
      ASSERT_TRUE(run.wait_for_key());
      run.press(std::string(1, key));
    }
    ASSERT_TRUE(run.wait_for_key());
    run.session().send(set_run::escape);
    EXPECT_EQ(run.session().wait_exit(), 2);
    EXPECT_TRUE(run.wrote_line(abort_line)) << run.session().output();
    EXPECT_EQ(every_disk(), before);
  }
}

TEST_F(VerifyTest, EndOfInputAtEveryWaitStopsWithStatusTwo) {
  for (const Wait& wait : waits) {
    SCOPED_TRACE(wait.name);
    disks_.insert(wait.inserted_first);
    std::string keys = wait.keys;
    // Plain input is read without a terminal, where a newline ends the answer. Once these lines
    // are used up the input ends, which puts its end exactly at the wait under test; an empty
    // string ends it at the first.
    for (char& key : keys)
      key = '\n';
    const pty::PlainRun run = run_plain(pty::verify_binary(), {"A:"}, keys);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.out.find(std::string(abort_line) + "\r\n"), std::string::npos) << run.out;
  }
}

TEST_F(VerifyTest, DamagedIndexIsAnErrorReportAndTheDisksStayAsTheyWere) {
  std::string index = pty::read_file(on_disk(3, "DSPAN.$$$"));
  index.replace(45 + 31, 8, "   12x00");
  pty::write_file(on_disk(3, "DSPAN.$$$"), index);
  const companion_run::Tree before = every_disk();
  // The input has more lines than the first request needs, so status 1 comes from the index and
  // cannot be mistaken for the 2 of an input that ended.
  const pty::PlainRun run = run_plain(pty::verify_binary(), {"A:"}, "\n\n\n\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "dspan-verify: damaged index A:\\DSPAN.$$$, line 2\n");
  EXPECT_EQ(every_disk(), before);
}

TEST_F(VerifyTest, CommandLineWithoutTheSetsDriveIsRefused) {
  const pty::PlainRun bare = run_plain(pty::verify_binary(), {}, "");
  EXPECT_EQ(bare.status, 0);
  EXPECT_NE(bare.out.find("DSPAN-VERIFY set file file file...."), std::string::npos);
  // The input is empty, yet the status is 1 and not 2: the set is refused before the run waits for
  // any key.
  const pty::PlainRun no_drive = run_plain(pty::verify_binary(), {"SAVE"}, "");
  EXPECT_EQ(no_drive.status, 1);
  EXPECT_EQ(no_drive.err,
            "dspan-verify: the set SAVE MUST contain drive info, as A: or A:\\SAVE\n");
}

TEST_F(VerifyTest, CopyOrSourceThatCannotBeReadIsAFindingNeverPassedOver) {
  if (!companion_run::have_strace())
    GTEST_SKIP() << "strace is not installed; it makes one file unreadable";
  // A.DAT's copy differs in the same size and minute: only reading it finds that.
  std::string copy = pty::read_file(on_disk(1, "A.DAT"));
  copy[100] = static_cast<char>(copy[100] ^ 0x5A);
  pty::write_file(on_disk(1, "A.DAT"), copy);
  pty::set_mtime(on_disk(1, "A.DAT"), {1992, 8, 27, 9, 5, 0});
  const std::string verify = pty::verify_binary();
  const std::string strace(companion_run::strace_binary);
  struct Case {
    std::string what;
    std::string binary;
    std::vector<std::string> args;
    std::string finding;
  };
  // strace follows the program and its children, limits itself to the path after -P, and makes
  // openat on it fail with the chosen error. Other files open as usual. The copy is named by its
  // path under the drive root, the source by its path in the source tree.
  const std::vector<Case> cases = {
      // What a descriptor limit gives (prlimit --nofile), met at the copy's open alone: under
      // the sanitizers a limit would starve their own checks first.
      {"no descriptor left",
       strace,
       {"-f", "-o", "/dev/null", "-e", "trace=openat", "-P", disks_.drive_root() + "/A.DAT", "-e",
        "inject=openat:error=EMFILE", verify, "A:", "C:\\A.DAT"},
       "dspan-verify: A:\\A.DAT on disk 1: cannot be read: too many open files"},
      {"copy refused",
       strace,
       {"-f", "-o", "/dev/null", "-e", "trace=openat", "-P", disks_.drive_root() + "/A.DAT", "-e",
        "inject=openat:error=EACCES", verify, "A:", "C:\\A.DAT"},
       "dspan-verify: A:\\A.DAT on disk 1: cannot be read: access denied"},
      {"source refused",
       strace,
       {"-f", "-o", "/dev/null", "-e", "trace=openat", "-P", source("A.DAT"), "-e",
        "inject=openat:error=EACCES", verify, "A:", "C:\\A.DAT"},
       "dspan-verify: C:\\A.DAT: cannot be read: access denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Leak detection is switched off because LeakSanitizer cannot work in a process that is
    // already being traced, and its failure would spoil the exit status.
    set_run::SetRun& run = start_program(c.binary, c.args, {{"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_EQ(run.run_to_end(), 1) << run.session().output();
    // A file that cannot be read does not cut the run short: all three disks are still asked for.
    EXPECT_EQ(run.asked, (std::vector<int>{1, 2, 3}));
    const Lines reports = reports_in(run.session().output(), "dspan-verify");
    EXPECT_NE(std::find(reports.begin(), reports.end(), c.finding), reports.end())
        << run.session().output();
  }
}

TEST_F(VerifyTest, TracedRunOpensNothingOnTheDisksForWritingAndReadsCopiesFromTheMedium) {
  if (!companion_run::have_strace())
    GTEST_SKIP() << "strace is not installed; it proves from outside what the run opened";
  pty::TempDir trace_dir;
  const std::string log = trace_dir / "trace.log";
  set_run::SetRun& run =
      start_program(std::string(companion_run::strace_binary),
                    companion_run::traced(log, pty::verify_binary(), {"A:", "C:\\*.*"}),
                    {{"ASAN_OPTIONS", "detect_leaks=0"}});
  EXPECT_EQ(run.run_to_end(), 0) << run.session().screen_text();
  // The drive root and the disks' own directories are both watched, so a change made by either
  // path would be seen.
  const std::vector<std::string> roots = {disks_.drive_root(), disks_.disk(1), disks_.disk(2),
                                          disks_.disk(3)};
  const companion_run::TracedFiles files = companion_run::files_under(log, roots);
  EXPECT_EQ(files.changes, std::vector<std::string>{});
  const std::string drive = disks_.drive_root() + "/";
  for (const std::string name : {"A.DAT", "B.DAT", "C.TXT", "D.TXT", "E.TXT"}) {
    // The five copies have to appear among the reads from the medium, whereas for the index below
    // an ordinary read is enough.
    EXPECT_TRUE(files.medium_reads.contains(drive + name)) << name;
  }
  EXPECT_TRUE(files.read.contains(drive + "DSPAN.$$$"));

  // The same trace of a run that does write there, log mode writing the index, shows it.
  pty::Options log_mode = set_run::set_options(
      disks_, sources_.path(),
      companion_run::traced(trace_dir / "log_mode.log", pty::dspan_binary(), {"L", "A:"}), "",
      {{"ASAN_OPTIONS", "detect_leaks=0"}});
  // The arguments above are strace's own, with dspan among them, so strace has to be the program
  // that is started.
  log_mode.binary = std::string(companion_run::strace_binary);
  EXPECT_EQ(pty::run_without_terminal(log_mode, "\n\x1b").status, 0);
  // This guards the empty list checked above: if the trace reader recognised no writes at all,
  // that check would pass for any run, and this one would fail.
  EXPECT_NE(companion_run::files_under(trace_dir / "log_mode.log", roots).changes,
            std::vector<std::string>{});
}

}  // namespace

namespace {

// The fixture is the same, but the suite name is its own, so a test filter can pick or leave out
// the signal test separately.
class VerifySignalTest : public VerifyTest {};

TEST_F(VerifySignalTest, SignalAtAPromptEndsWithItsStatusAndTheDisksAsTheyWere) {
  const companion_run::Tree before = every_disk();
  set_run::SetRun& run = start_verify({"A:", "C:\\*.*"});
  ASSERT_TRUE(run.wait_for_key());
  run.press(set_run::enter);
  ASSERT_TRUE(run.wait_for_key());
  run.session().signal(SIGTERM);
  // With SIGTERM as 15 the expected status is 143, not the 2 of Escape, although both ways out
  // write the same abort line.
  EXPECT_EQ(run.session().wait_exit(), 128 + SIGTERM);
  EXPECT_TRUE(run.wrote_line(abort_line)) << run.session().output();
  EXPECT_EQ(every_disk(), before);
}

}  // namespace
