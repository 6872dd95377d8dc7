// dspan-plan fills empty disks of the declared medium as mode N then fills them: the same file on
// the same disk, the same index disk, and the room it names left on each disk is what a real FAT
// floppy of that format has left once the disk's files are copied onto it.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "harness/companion_trace.h"
#include "harness/fat_tools.h"
#include "harness/set_run.h"
#include "pty/pty_session.h"
#include "pty/temp_tree.h"

namespace {

using Names = std::set<std::string>;

/// One disk of a plan as dspan-plan writes it.
struct PlannedDisk {
  int files = 0;
  long long bytes = 0;
  // The index file, where the disk has one, is already taken off this figure, while `files`,
  // `bytes` and `names` leave the index out.
  long long free = 0;
  bool index = false;
  Names names;  ///< bare names, from the -v lines
};

// The map is ordered by disk number, so its last key is the number of disks the plan uses, and a
// disk's entry is made by whichever of its lines comes first, the disk line or a file line.
struct Plan {
  std::map<int, PlannedDisk> disks;
  std::vector<std::string> left_out;  ///< "left out ..." lines
  std::string total;
};

// Without a backslash rfind gives npos, and npos + 1 wraps to 0, so the whole text comes back. In
// "C:\F001.DAT" the backslash is at 2 and the name starts at 3.
std::string bare_name(const std::string& path) {
  return path.substr(path.rfind('\\') + 1);
}

// Sorts each line of the output into one of four kinds. A line of another kind fails the test but
// does not stop the parsing, so the remaining lines still reach the result.
Plan parse_plan(const std::string& out) {
  // "files?" takes both "1 file" and "2 files", and the fifth group takes part only on a disk that
  // holds the index. regex_match needs the whole line to fit, so extra text at its end is not
  // overlooked.
  static const std::regex disk_line(
      R"(disk (\d+): (\d+) files?, (\d+) bytes, (\d+) bytes free(, the index)?)");
  // The size in the third group is required but not kept; sizes are checked through the sum in the
  // disk line.
  static const std::regex file_line(R"(file (\d+) (\S+) (\d+))");
  Plan plan;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    // After a last line without a line end, `end` is npos. Adding 1 would wrap `at` back to 0 and
    // parse the same text again without end, so this case goes straight to the end.
    at = end == std::string::npos ? out.size() : end + 1;
    std::smatch m;
    if (std::regex_match(line, m, disk_line)) {
      PlannedDisk& disk = plan.disks[std::stoi(m[1])];
      disk.files = std::stoi(m[2]);
      disk.bytes = std::stoll(m[3]);
      disk.free = std::stoll(m[4]);
      disk.index = m[5].matched;
    } else if (std::regex_match(line, m, file_line)) {
      plan.disks[std::stoi(m[1])].names.insert(bare_name(m[2]));
    } else if (line.starts_with("left out ")) {
      // The line is kept whole because the test looks for the same words, after "dspan: ", in what
      // mode N reports.
      plan.left_out.push_back(line);
    } else if (line.starts_with("total: ")) {
      plan.total = line;
    } else {
      ADD_FAILURE() << "a line of no known kind: " << line;
    }
  }
  return plan;
}

using fat_tools::run_tool;
using fat_tools::tool;

struct PlanSet {
  const char* what;
  const char* medium;
  const char* kilobytes;  ///< the same floppy for mkfs.fat; empty for a medium of a size
  const char* destination;
  std::vector<std::size_t> sizes;
  std::size_t too_large = 0;  ///< the size of a BIG.DAT no empty disk takes, when there is one
};

// GoogleTest finds this function by its name and argument type and uses it to print the parameter;
// otherwise it would show the bytes of the struct.
void PrintTo(const PlanSet& set, std::ostream* out) {
  *out << set.what;
}

std::vector<std::size_t> many(std::size_t count, std::size_t size) {
  return std::vector<std::size_t>(count, size);
}

// The sizes add up to 4063385 bytes, more than two 1.44 MB floppies hold, so at least three disks
// are needed. Several are no multiple of 512, which makes rounding up to whole clusters count. It
// has to stand above `sets`, which copies it during initialization in this order.
const std::vector<std::size_t> assorted = {
    900 * 1024, 700 * 1024, 600 * 1024, 500 * 1024, 400 * 1024, 310 * 1024, 200 * 1024, 150 * 1024,
    100 * 1024, 61 * 1024,  30 * 1024,  10 * 1024,  5 * 1024,   1500,       700,        1};
// Some sets run out of bytes and others out of directory entries: 130 files of 100 bytes are only
// 13000 bytes, so on a 720K floppy it is the root directory that fills first. The entry with no
// kilobytes takes part in the first test only, as there is no floppy to format for it.
const PlanSet sets[] = {
    {"1.44 MB floppies", "fd1440", "1440", "A:", assorted},
    {"720K floppies",
     "fd720",
     "720",
     "A:",
     {500 * 1024, 400 * 1024, 350 * 1024, 300 * 1024, 200 * 1024, 120 * 1024, 90 * 1024, 40 * 1024,
      20 * 1024, 3000}},
    {"1.44 MB floppies in a directory", "fd1440", "1440", "A:\\SAVE", assorted},
    {"a directory of many files", "fd1440", "1440", "A:\\SAVE", many(300, 6000)},
    {"720K roots that run out of entries", "fd720", "720", "A:", many(130, 100)},
    {"a root full to its last entry", "fd720", "720", "A:", many(112, 100)},
    {"1.44 MB roots that run out of entries", "fd1440", "1440", "A:", many(250, 600)},
    {"360K floppies in a directory", "fd360", "360", "A:\\SAVE", many(40, 20000)},
    {"a medium of a size", "100K", "", "A:\\SAVE", {60000, 50000, 40000, 30000, 20000, 1000}},
    {"a file no floppy takes", "fd1440", "1440", "A:", {700 * 1024, 500 * 1024}, 2034104},
};

class PlanTest : public set_run::SetTest, public ::testing::WithParamInterface<PlanSet> {
 protected:
  // The number is padded to three digits, F001.DAT to F300.DAT in the longest set, so the order of
  // the names is the order of `sizes`.
  void add_set(const PlanSet& set) {
    for (std::size_t i = 0; i < set.sizes.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "F%03zu.DAT", i + 1);
      add(name, set.sizes[i], a_time, static_cast<unsigned>(i + 1));
    }
    // BIG.DAT is not among `sizes`, so the counts and sums the tests take from there do not
    // include it.
    if (set.too_large != 0)
      add("BIG.DAT", set.too_large);
  }

  // Uses the same disks, sources and medium as make_set, so that the two programs differ only in
  // what they do with them. No keys are given, since planning asks for no disk.
  pty::PlainRun plan(const PlanSet& set, const std::vector<std::string>& args) {
    pty::Options options = set_run::set_options(disks_, sources_.path(), args, set.medium, {});
    options.binary = DSPAN_PLAN_BINARY;
    return pty::run_without_terminal(options, "");
  }

  /// Mode N on the same medium, every disk asked for put in empty.
  pty::PlainRun make_set(const PlanSet& set) {
    return pty::run_without_terminal_key_by_key(
        set_run::set_options(disks_, sources_.path(), {"N", set.destination, "C:\\*.*"}, set.medium,
                             {}),
        [this](int typed) -> std::optional<std::string> {
          // Caps the set at 40 disks, so a program that goes on asking is not fed for ever.
          if (typed >= 40)
            return std::nullopt;
          // The disk has to be in the drive before Enter is handed over, as the program may look
          // at the drive as soon as it has the key. With no key typed yet this is disk 1.
          disks_.insert(typed + 1);
          return std::string("\r");
        });
  }

  // Any destination other than "A:" is taken to be the directory SAVE; a set with another
  // directory would need this changed, and the mmd step below too. The string_view makes the
  // comparison one of text, not of pointers.
  std::string folder(const PlanSet& set, int disk) const {
    return std::string_view(set.destination) == "A:" ? disks_.disk(disk)
                                                     : disks_.disk(disk) + "/SAVE";
  }
};

TEST_P(PlanTest, ThePlanIsWhatModeNThenDoesOnEmptyDisks) {
  const PlanSet& set = GetParam();
  SCOPED_TRACE(set.what);
  add_set(set);
  const pty::PlainRun planned = plan(set, {"-v", set.destination, "C:\\*.*"});
  EXPECT_EQ(planned.status, set.too_large != 0 ? 1 : 0) << planned.err;
  const Plan result = parse_plan(planned.out);
  ASSERT_FALSE(result.disks.empty()) << planned.out;
  // This has to be checked before make_set, which fills these same disks.
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), std::vector<std::string>{}) << "the plan wrote a disk";

  const pty::PlainRun made = make_set(set);
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_EQ(made.out, "/DSPAN: $End\r\n") << made.err;

  // Relies on the check above that the plan is not empty, since an empty map has no last element.
  const int last = result.disks.rbegin()->first;
  std::size_t files = 0;
  for (int disk = 1; disk <= last; ++disk) {
    SCOPED_TRACE("disk " + std::to_string(disk));
    // A gap in the plan's disk numbers ends the test here, before at() would throw.
    ASSERT_TRUE(result.disks.contains(disk)) << planned.out;
    const PlannedDisk& expected = result.disks.at(disk);
    Names real;
    long long bytes = 0;
    for (const std::string& name : pty::list_dir(folder(set, disk))) {
      // The plan counts the index neither among the files nor in the bytes; whether it is there is
      // compared on its own below.
      if (name == "DSPAN.$$$")
        continue;
      real.insert(name);
      bytes += static_cast<long long>(std::filesystem::file_size(folder(set, disk) + "/" + name));
    }
    EXPECT_EQ(expected.names, real);
    EXPECT_EQ(expected.files, static_cast<int>(real.size()));
    EXPECT_EQ(expected.bytes, bytes);
    EXPECT_EQ(expected.index, pty::file_exists(folder(set, disk) + "/DSPAN.$$$"));
    files += real.size();
  }
  // One disk beyond the plan must still be empty; make_set would have put it in and let it be
  // filled if mode N had asked for it.
  EXPECT_EQ(pty::list_dir(disks_.disk(last + 1)), std::vector<std::string>{})
      << "the set took more disks";
  EXPECT_EQ(files, set.sizes.size());
  // For the set with BIG.DAT the sum is (700 + 500) * 1024 = 1228800 bytes, and the line ends in
  // "1 file left out". "files" can stay plural because each set has more than one file that fits.
  EXPECT_EQ(
      result.total, "total: " + std::to_string(files) + " files, " +
                        [&] {
                          long long bytes = 0;
                          for (std::size_t size : set.sizes)
                            bytes += static_cast<long long>(size);
                          return std::to_string(bytes);
                        }() +
                        " bytes, on " + std::to_string(last) + (last == 1 ? " disk" : " disks") +
                        (set.too_large != 0 ? "; 1 file left out" : "; 0 files left out"));
  // Both programs must name the left-out file in the same words, so the plan's line is searched
  // for in dspan's error output.
  if (set.too_large != 0) {
    ASSERT_EQ(result.left_out.size(), 1u);
    EXPECT_NE(made.err.find("dspan: " + result.left_out.front() + "\n"), std::string::npos)
        << made.err;
  } else {
    EXPECT_EQ(result.left_out, std::vector<std::string>{});
  }
}

/// The room the plan names on each disk is what a real floppy of the format has left once the
/// disk's files, the index among them, are copied onto it.
TEST_P(PlanTest, EachPlannedDiskFitsARealFloppyWithTheRoomItNames) {
  const PlanSet& set = GetParam();
  SCOPED_TRACE(set.what);
  const std::string mkfs = tool({"/usr/sbin/mkfs.fat", "/sbin/mkfs.fat"});
  const std::string mcopy = tool({"/usr/bin/mcopy"});
  const std::string mmd = tool({"/usr/bin/mmd"});
  const std::string mdir = tool({"/usr/bin/mdir"});
  if (std::string_view(set.kilobytes).empty())
    GTEST_SKIP() << "not a floppy format";
  if (mkfs.empty() || mcopy.empty() || mmd.empty() || mdir.empty())
    GTEST_SKIP() << "dosfstools and mtools are not installed (scripts/install-deps)";
  ::setenv("MTOOLS_SKIP_CHECK", "1", 1);
  add_set(set);
  // No -v here: the room left is in the disk lines, and the names are not needed.
  const Plan result = parse_plan(plan(set, {set.destination, "C:\\*.*"}).out);
  const pty::PlainRun made = make_set(set);
  ASSERT_EQ(made.status, 0) << made.err;

  pty::TempDir images;
  for (const auto& [disk, planned] : result.disks) {
    SCOPED_TRACE("disk " + std::to_string(disk));
    const std::string image = images / ("disk" + std::to_string(disk) + ".img");
    // With -C mkfs.fat creates the image itself, its size given in blocks of 1024 bytes: 1440
    // gives 1474560 bytes.
    ASSERT_TRUE(run_tool({mkfs, "-C", image, set.kilobytes}));
    std::string target = "::/";
    if (std::string_view(set.destination) != "A:") {
      // The directory takes room of its own on the floppy, so it has to exist before the free
      // bytes are compared.
      ASSERT_TRUE(run_tool({mmd, "-i", image, "::/SAVE"}));
      target = "::/SAVE/";
    }
    std::vector<std::string> argv = {mcopy, "-m", "-i", image};
    // The index is copied along with the other files, unlike in the test above, because it uses up
    // room too.
    for (const std::string& name : pty::list_dir(folder(set, disk)))
      argv.push_back(folder(set, disk) + "/" + name);
    argv.push_back(target);
    ASSERT_TRUE(run_tool(argv)) << "the disk's files do not fit";
    const std::optional<std::string> listing = run_tool({mdir, "-i", image, target});
    ASSERT_TRUE(listing);
    // mdir writes the number in groups, as "126 464 bytes free", so only the digits of that line
    // are collected, giving "126464".
    std::string digits;
    const std::size_t free_at = listing->rfind(" bytes free");
    ASSERT_NE(free_at, std::string::npos) << *listing;
    for (std::size_t at = listing->rfind('\n', free_at) + 1; at < free_at; ++at)
      if ((*listing)[at] >= '0' && (*listing)[at] <= '9')
        digits += (*listing)[at];
    EXPECT_EQ(std::stoll(digits), planned.free) << *listing;
  }
}

// Runs both parameterized tests on each of the ten sets.
INSTANTIATE_TEST_SUITE_P(Sets, PlanTest, ::testing::ValuesIn(sets));

class PlanCommandTest : public set_run::SetTest {
 protected:
  pty::PlainRun plan(const std::vector<std::string>& args, const std::string& medium = "fd1440") {
    pty::Options options = set_run::set_options(disks_, sources_.path(), args, medium, {});
    options.binary = DSPAN_PLAN_BINARY;
    return pty::run_without_terminal(options, "");
  }
};

// ONE and TWO together exceed a floppy, but THREE still fits beside ONE, so it goes back to disk
// 1. Files and free room there make 1331200 + 126464 = 1457664 bytes; on disk 2 they make 819200 +
// 637952 = 1457152, and the 512 missing are the cluster of the index.
TEST_F(PlanCommandTest, WithoutVerboseEachDiskIsOneLine) {
  add("ONE.DAT", 1000 * 1024);
  add("TWO.DAT", 800 * 1024);
  add("THREE.DAT", 300 * 1024);
  const pty::PlainRun run = plan({"A:", "C:\\*.*"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "disk 1: 2 files, 1331200 bytes, 126464 bytes free\n"
            "disk 2: 1 file, 819200 bytes, 637952 bytes free, the index\n"
            "total: 3 files, 2150400 bytes, on 2 disks; 0 files left out\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(PlanCommandTest, UsageForNoArgumentAndEveryHelpRequest) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"/?"}, {"/H"}, {"/h"}, {"-h"}, {"--help"}}) {
    SCOPED_TRACE(args.empty() ? "no argument" : args.front());
    const pty::PlainRun run = plan(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("BelTor DSPAN Plan\n")) << run.out;
    EXPECT_NE(run.out.find("DSPAN-PLAN [-v] destination file"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

// ONE.DAT is there so that "C:\*.*" does gather a file, and each case then fails for its own
// reason alone. The whole error output is compared, so a second message would fail the case as
// well.
TEST_F(PlanCommandTest, ErrorReports) {
  add("ONE.DAT", 1000);
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* medium;
    std::string report;
  } cases[] = {
      {"a drive with no declared size",
       {"A:", "C:\\*.*"},
       "",
       "dspan-plan: drive A: has no declared size, so there is nothing to plan on: set "
       "DSPAN_DRIVE_A_SIZE to a size (as 1440K) or a floppy format (fd360, fd720, fd1200, "
       "fd1440, fd2880)\n"},
      {"no file specification",
       {"-v", "A:"},
       "fd720",
       "dspan-plan: not enough arguments; with none, the usage is shown\n"},
      {"a destination without its drive",
       {"SAVE", "C:\\*.*"},
       "fd720",
       "dspan-plan: the destination SAVE MUST contain drive info, as A: or A:\\SAVE\n"},
      {"nothing gathered",
       {"A:", "C:\\*.GIF"},
       "fd720",
       "dspan-plan: no file gathered from 'C:\\*.GIF': it matches no file\n"
       "dspan-plan: no files for the file table: nothing gathered from 'C:\\*.GIF'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const pty::PlainRun run = plan(c.args, c.medium);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.report);
  }
}

// strace logs the run's file calls, and asking for changes under "/" covers the sources and the
// host's other directories as well as the disks.
TEST_F(PlanCommandTest, NothingIsWrittenAnywhere) {
  if (!companion_run::have_strace())
    GTEST_SKIP() << "strace is not installed";
  add("ONE.DAT", 1000 * 1024);
  add("TWO.DAT", 800 * 1024);
  // The destination directory exists and disk 1 is put in the drive before the run, so the plan
  // finds a real place it could have written to.
  std::filesystem::create_directories(disks_.disk(1) + "/SAVE");
  pty::TempDir scratch;
  const std::string log = scratch / "trace";
  // LeakSanitizer cannot run under ptrace.
  pty::Options options = set_run::set_options(disks_, sources_.path(), {}, "fd1440",
                                              {{"ASAN_OPTIONS", "detect_leaks=0"}});
  options.binary = std::string(companion_run::strace_binary);
  options.args = companion_run::traced(log, DSPAN_PLAN_BINARY, {"-v", "A:\\SAVE", "C:\\*.*"});
  disks_.insert(1);
  const pty::PlainRun run = pty::run_without_terminal(options, "");
  EXPECT_EQ(run.status, 0) << run.err;
  // The sources need 1800K, so a line for disk 2 shows that the traced run did plan the whole set
  // and did not end early.
  EXPECT_NE(run.out.find("disk 2:"), std::string::npos) << run.out;
  const companion_run::TracedFiles files = companion_run::files_under(log, {"/"});
  EXPECT_EQ(files.changes, std::vector<std::string>{});
  EXPECT_EQ(pty::list_dir(disks_.disk(1) + "/SAVE"), std::vector<std::string>{});
}

}  // namespace
