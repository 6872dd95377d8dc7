// Odd command lines through the real binary: empty and very long arguments, destinations with
// and without a directory, mode letters and drive characters the program does not know.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "harness/set_run.h"
#include "pty/temp_tree.h"

namespace {

using Names = std::vector<std::string>;

/// A.TXT of 1024 bytes on drive C, and disk 1 in drive A.
class CommandLineTest : public set_run::SetTest {
 protected:
  // Disk 1 is in the drive before any run starts, so a run without a terminal gets by on piped
  // keys alone. A.TXT is the whole of drive C, which is why C:\*.* stands for exactly one file
  // here.
  void SetUp() override {
    SetTest::SetUp();
    add("A.TXT", 1024);
    disks_.insert(1);
  }

  // Removing the folder itself also takes nested directories, which unlinking the names in its
  // root would leave behind. The path returned by the last call is dropped: the call is there for
  // its effect on the folder just removed.
  void empty_disk_one() {
    std::filesystem::remove_all(disks_.disk(1));
    disks_.disk(1);
  }

  /// A run without a terminal, Enter at the one disk request.
  pty::PlainRun run(const std::vector<std::string>& args, std::string_view input = "\r") {
    return set_run::run_plain(disks_, sources_.path(), args, "16K", input);
  }

  /// Whether disk 1 holds A.TXT and an index that lists it, under `directory` (empty: the root).
  ::testing::AssertionResult set_made_in(const std::string& directory) {
    // The checks run from existence to content to index, so the failure message names the first
    // thing that is wrong.
    const std::string where = directory.empty() ? disks_.disk(1) : disks_.disk(1) + "/" + directory;
    if (!pty::file_exists(where + "/A.TXT"))
      return ::testing::AssertionFailure() << "no A.TXT in " << where;
    if (pty::read_file(where + "/A.TXT") != pty::read_file(source("A.TXT")))
      return ::testing::AssertionFailure() << "A.TXT differs from its source";
    // The whole list is compared, so an index with a second line fails as surely as one without
    // A.TXT. The line holds the name, the source's date and time with the minute padded by a space
    // (9: 5), the size and the disk number.
    const Names lines = set_run::index_lines(where + "/DSPAN.$$$");
    if (lines != Names{"        A.TXT  8-27-1992  9: 5     1024   1"})
      return ::testing::AssertionFailure() << lines.size() << " index lines in " << where;
    return ::testing::AssertionSuccess();
  }
};

// One command line and all it must do. When set_made is false the disk must stay wholly empty, not
// merely lack a good index.
struct Outcome {
  std::string what;
  std::vector<std::string> args;
  int status;
  std::string_view out;  ///< the whole of standard output
  bool set_made;         ///< A.TXT and its index on disk 1
};

TEST_F(CommandLineTest, EmptyArgumentsAndUnknownModeLetters) {
  const std::vector<Outcome> outcomes = {
      {"an empty mode makes a new set", {"", "A:", "C:\\*.*"}, 0, "/DSPAN: $End\r\n", true},
      {"Z makes a new set", {"Z", "A:", "C:\\*.*"}, 0, "/DSPAN: $End\r\n", true},
      {"a digit makes a new set", {"1", "A:", "C:\\*.*"}, 0, "/DSPAN: $End\r\n", true},
      {"? alone is no request for help", {"?", "A:", "C:\\*.*"}, 0, "/DSPAN: $End\r\n", true},
      {"a lone slash is no request for help", {"/", "A:", "C:\\*.*"}, 0, "/DSPAN: $End\r\n", true},
      {"an Escape byte makes a new set", {"\x1b", "A:", "C:\\*.*"}, 0, "/DSPAN: $End\r\n", true},
      {"a 300-character mode",
       {"N" + std::string(299, 'x'), "A:", "C:\\*.*"},
       0,
       "/DSPAN: $End\r\n",
       true},
      {"empty specifications around a real one",
       {"N", "A:", "", "C:\\*.*", ""},
       0,
       "/DSPAN: $End\r\n",
       true},
      {"an empty specification alone gathers nothing", {"N", "A:", ""}, 1, "", false},
      {"a 300-character specification matches nothing",
       {"N", "A:", "C:\\" + std::string(300, 'x')},
       1,
       "",
       false},
      {"a 300-character wildcard", {"N", "A:", "C:\\" + std::string(300, '?')}, 1, "", false},
  };
  for (const Outcome& outcome : outcomes) {
    SCOPED_TRACE(outcome.what);
    // Every case starts from an empty disk; otherwise the set made by one case would satisfy the
    // check of the next.
    empty_disk_one();
    const pty::PlainRun result = run(outcome.args);
    EXPECT_EQ(result.status, outcome.status) << result.err;
    EXPECT_EQ(result.out, outcome.out);
    // Every specification that gives no file is named, empty ones included.
    std::size_t gave_nothing = 0;
    // Arguments 0 and 1 are the mode and the destination, so the specifications start at 2. Only
    // C:\*.* matches a file in this table; a new row with another matching specification would be
    // miscounted here.
    for (std::size_t i = 2; i < outcome.args.size(); ++i) {
      if (outcome.args[i] != "C:\\*.*")
        ++gave_nothing;
    }
    // A run that gathers nothing adds a closing line of its own to one line for each fruitless
    // specification. Two empty specifications around a real one give 2 + 0 = 2 lines; an empty one
    // alone gives 1 + 1 = 2.
    const std::size_t reports = gave_nothing + (outcome.status == 0 ? 0 : 1);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'),
              static_cast<std::ptrdiff_t>(reports))
        << result.err;
    if (outcome.set_made) {
      EXPECT_TRUE(set_made_in(""));
    } else {
      EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{});
    }
  }
}

TEST_F(CommandLineTest, EmptySpecificationInModeLIsIgnored) {
  const pty::PlainRun result = run({"L", "A:", ""}, "\x1b");
  EXPECT_EQ(result.status, 0) << result.err;
  // Mode L closes with $END in capitals, where modes N and U write $End; the comparison is exact.
  EXPECT_EQ(result.out, "/DSPAN: $END\r\n");
  EXPECT_EQ(pty::read_file(on_disk(1, "DSPAN.$$$")), "");
}

TEST_F(CommandLineTest, DestinationsPutTheCopiesAndTheIndexInTheirDirectory) {
  struct Destination {
    std::string typed;
    std::string directory;  ///< on the disk; empty for the root
  };
  // Thirty levels of ten characters: a destination well past 256 characters.
  std::string deep_dos, deep_host;
  // Counting from 1000 keeps every number at four digits, so each level adds ten characters with
  // its backslash: 300 in all, from LEVEL1000 to LEVEL1029. The host spelling has no leading
  // slash, because set_made_in puts one before the directory.
  for (int level = 0; level < 30; ++level) {
    deep_dos += "\\LEVEL" + std::to_string(1000 + level);
    deep_host += (level == 0 ? "" : "/") + ("LEVEL" + std::to_string(1000 + level));
  }
  const Destination destinations[] = {
      {"A:", ""}, {"A:\\", ""}, {"a:sub", "sub"}, {"a:\\sub", "sub"}, {"A:" + deep_dos, deep_host},
  };
  for (const Destination& destination : destinations) {
    SCOPED_TRACE(destination.typed.substr(0, 40));
    empty_disk_one();
    // The directory is made beforehand, so that these cases test only how a destination is read; a
    // missing directory has a test of its own.
    if (!destination.directory.empty())
      std::filesystem::create_directories(disks_.disk(1) + "/" + destination.directory);

    const pty::PlainRun made = run({"N", destination.typed, "C:\\*.*"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "/DSPAN: $End\r\n");
    EXPECT_TRUE(set_made_in(destination.directory));
    if (!destination.directory.empty()) {
      // Only the root is counted, so the thirty nested levels are one entry too.
      EXPECT_EQ(pty::list_dir(disks_.disk(1)).size(), 1u) << "nothing beside the directory";
    }

    // The set's own modes find it there again: nothing new to copy, the index rewritten.
    const pty::PlainRun updated = run({"U", destination.typed, "C:\\*.*"}, "\r\r");
    EXPECT_EQ(updated.status, 0) << updated.err;
    EXPECT_EQ(updated.out, "/DSPAN: $End\r\n");
    EXPECT_TRUE(set_made_in(destination.directory));
    // Enter has the disk logged and Escape ends the run. No specification is given, so the line
    // set_made_in expects must come from the copy itself, which therefore has to carry the
    // source's date.
    const pty::PlainRun rebuilt = run({"L", destination.typed}, "\r\x1b");
    EXPECT_EQ(rebuilt.out, "/DSPAN: $END\r\n");
    EXPECT_TRUE(set_made_in(destination.directory));
  }
}

TEST_F(CommandLineTest, MissingDestinationDirectoryIsMadeOrAnotherDiskAskedFor) {
  const std::string original = pty::read_file(source("A.TXT"));
  const pty::PlainRun made = run({"N", "A:\\NOSUCH\\DEEPER", "C:\\*.*"});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, "/DSPAN: $End\r\n");
  EXPECT_TRUE(set_made_in("NOSUCH/DEEPER"));

  // A name longer than any the host allows cannot be made: the run asks for another disk, and
  // the end of the keys ends it there with nothing written.
  empty_disk_one();
  const pty::PlainRun refused = run({"N", "A:\\" + std::string(300, 'X'), "C:\\*.*"});
  // Ending at a disk request counts as the user's own abort, hence status 0 although no set was
  // made.
  EXPECT_EQ(refused.status, 0) << refused.err;
  EXPECT_EQ(refused.out, "/DSPAN: User invoked abort\r\n");
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{});
  EXPECT_EQ(pty::read_file(source("A.TXT")), original);
}

TEST_F(CommandLineTest, SpecificationThroughADeepFolderTakesItsFile) {
  // Each name stays under the 255 bytes Linux file systems commonly allow, while the specification
  // as a whole comes to 3 + 250 + 1 + 250 + 4 = 508 characters.
  const std::string folder = std::string(250, 'F') + "/" + std::string(250, 'G');
  add(folder + "/B.TXT", 512);
  const std::string specification =
      "C:\\" + std::string(250, 'F') + "\\" + std::string(250, 'G') + "\\*.*";
  const pty::PlainRun result = run({"N", "A:", specification});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The copy lands in the root of the disk, without the folders it came from. A.TXT, in the root
  // of drive C, lies outside the specification and so must not be in the index.
  EXPECT_EQ(pty::read_file(disks_.disk(1) + "/B.TXT"), pty::read_file(source(folder + "/B.TXT")));
  EXPECT_EQ(set_run::index_lines(disks_.disk(1) + "/DSPAN.$$$"),
            Names{"        B.TXT  8-27-1992  9: 5      512   1"});
}

TEST_F(CommandLineTest, DriveThatIsNoLetterIsNamedAsTypedAndEscapeEnds) {
  // In ASCII, @ comes just before A and [ just after Z, so these two catch a letter range that is
  // off by one.
  for (std::string_view drive : {"1:", "@:", "[:"}) {
    SCOPED_TRACE(drive);
    std::vector<std::string> args = {"N", std::string(drive), "C:\\*.*"};
    run_.reset();
    run_.emplace(disks_, sources_.path(), args, "16K");
    set_run::SetRun& running = *run_;
    ASSERT_TRUE(running.wait_for_key());
    ASSERT_EQ(running.disk_asked(), 1);
    running.press(set_run::enter);
    ASSERT_TRUE(running.wait_for_key());
    const std::string expected = "Drive " + std::string(1, drive[0]) + ": is not ready";
    EXPECT_TRUE(running.prompts(expected)) << running.session().screen_text();
    running.press(set_run::escape);
    EXPECT_EQ(running.session().wait_exit(), 0);
    EXPECT_TRUE(running.wrote_line("/DSPAN: User invoked abort"));
  }
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{});
}

}  // namespace

/// A program run on drive A with its variable unset, or set to nothing.
struct UnnamedDriveCase {
  std::string what;
  std::string binary;
  std::vector<std::string> args;
  std::string_view program;  ///< what its error report begins with
};

TEST_F(CommandLineTest, UnsetOrEmptyDriveVariableIsAnErrorReportBeforeAnythingChanges) {
  // The target lies inside the source folder, so the last check on that folder's listing would
  // also show a target that had been made.
  const std::string target = (sources_ / "restored");
  const std::vector<UnnamedDriveCase> cases = {
      {"mode N", pty::dspan_binary(), {"N", "A:", "C:\\*.*"}, "dspan"},
      {"mode U", pty::dspan_binary(), {"U", "A:", "C:\\*.*"}, "dspan"},
      {"mode L", pty::dspan_binary(), {"L", "A:"}, "dspan"},
      {"a lower-case drive", pty::dspan_binary(), {"n", "a:\\SAVE", "C:\\*.*"}, "dspan"},
      {"dspan-verify", pty::verify_binary(), {"A:", "C:\\*.*"}, "dspan-verify"},
      {"dspan-restore", pty::restore_binary(), {"A:", target}, "dspan-restore"},
  };
  // The %s is filled in by replace below, not by a printf call, with the same words that choose
  // the case.
  const std::string report =
      ": DSPAN_DRIVE_A is %s: set it to the folder that is drive A: (where each disk is "
      "mounted, or a link to the disk in the drive), such as DSPAN_DRIVE_A=/media/floppy\n";
  for (const UnnamedDriveCase& c : cases) {
    for (const std::string_view how : {"not set", "empty"}) {
      SCOPED_TRACE(c.what + ", " + std::string(how));
      pty::Options options =
          set_run::set_options(disks_, sources_.path(), c.args, "16K", {{"DSPAN_DRIVE_A", ""}});
      options.binary = c.binary;
      // Both go in front of the program's own arguments, giving env DSPAN_DRIVE_A= followed by the
      // binary, the mode and the rest.
      if (how == "empty") {
        // The harness unsets a variable given no value; env sets it to nothing.
        options.args.insert(options.args.begin(), {"DSPAN_DRIVE_A=", c.binary});
        options.binary = "/usr/bin/env";
      }
      // No prompt should be reached. The keys are there so that a run which did go on would act on
      // them and be caught by the checks below.
      const pty::PlainRun result = pty::run_without_terminal(options, "\r\r\r\x1b");
      std::string expected = std::string(c.program) + report;
      expected.replace(expected.find("%s"), 2, how);
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, expected);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{});
      EXPECT_FALSE(pty::file_exists(target));
      EXPECT_EQ(pty::list_dir(sources_.path()), Names{"A.TXT"});
    }
  }
}
