// Disks are swapped only while a key is awaited, so a drive is looked up once after each key
// wait and not again for every file: proved from the system calls of a real run.

#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "harness/set_run.h"
#include "pty/pty_session.h"
#include "pty/temp_tree.h"

namespace {

/// How often each of `roots` is looked up by name (stat and its kin) between one read of a key
/// and the next, in the order of the trace.
std::vector<std::vector<int>> lookups_between_keys(const std::string& log,
                                                   const std::vector<std::string>& roots) {
  static const std::regex call(R"re(^\d+\s+(\w+)\((?:AT_FDCWD, )?"([^"]*)")re");
  static const std::regex key_read(R"(^\d+\s+read\(0,)");
  std::vector<std::vector<int>> segments(1, std::vector<int>(roots.size(), 0));
  const std::string text = pty::read_file(log);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (std::regex_search(line, key_read)) {
      segments.emplace_back(roots.size(), 0);
      continue;
    }
    std::smatch parts;
    if (!std::regex_search(line, parts, call) || parts[1] == "openat")
      continue;
    for (std::size_t i = 0; i < roots.size(); ++i)
      if (parts[2] == roots[i])
        ++segments.back()[i];
  }
  return segments;
}

class DriveLookupsTest : public set_run::SetTest {};

TEST_F(DriveLookupsTest, EachDriveIsLookedUpOnceAfterEachKeyWaitNotForEveryFile) {
  const std::string strace = "/usr/bin/strace";
  if (::access(strace.c_str(), X_OK) != 0)
    GTEST_SKIP() << "strace is not installed; it counts the lookups from outside";
  constexpr int files = 40;
  for (int i = 0; i < files; ++i)
    add("F" + std::to_string(i) + ".DAT", 100, a_time, static_cast<unsigned>(i));
  disks_.insert(1);
  pty::TempDir trace_dir;
  const std::string log = trace_dir / "trace.log";
  pty::Options options;
  options.binary = strace;
  options.args = {"-f",
                  "-o",
                  log,
                  "-e",
                  "trace=stat,lstat,newfstatat,statx,access,read",
                  pty::dspan_binary(),
                  "N",
                  "A:",
                  "C:\\*.*"};
  // The leak checker cannot run under a tracer.
  options.env = {{"DSPAN_DRIVE_A", disks_.drive_root()},
                 {"DSPAN_DRIVE_A_SIZE", "64K"},
                 {"DSPAN_DRIVE_C", sources_.path()},
                 {"ASAN_OPTIONS", "detect_leaks=0"}};
  const pty::PlainRun run = pty::run_without_terminal(options, "\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  ASSERT_NE(run.out.find("/DSPAN: $End"), std::string::npos) << run.out;
  ASSERT_EQ(pty::list_dir(disks_.disk(1)).size(), files + 1u);

  const auto segments = lookups_between_keys(log, {disks_.drive_root(), sources_.path()});
  ASSERT_GE(segments.size(), 2u) << "no key was read";
  int looked_up = 0;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    SCOPED_TRACE("after key wait " + std::to_string(s));
    // The root itself, and where it is a mount point its parent, once each; never per file.
    EXPECT_LE(segments[s][0], 3) << "drive A looked up again and again";
    EXPECT_LE(segments[s][1], 3) << "drive C looked up again and again";
    looked_up += segments[s][0];
  }
  EXPECT_GE(looked_up, 1) << "the trace shows no lookup of drive A at all";
}

}  // namespace
