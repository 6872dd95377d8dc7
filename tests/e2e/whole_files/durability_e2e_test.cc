// What is written is on the medium before the program waits for the next disk and before it
// ends, proved from the system calls of a real run traced by strace.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "dos/disk/files.h"
#include "harness/set_run.h"
#include "harness/traced_run.h"
#include "pty/pty_session.h"
#include "pty/strace_log.h"
#include "pty/temp_tree.h"

namespace {

/// One traced system call.
struct Call {
  std::string name;
  int fd = -1;       ///< the descriptor it works on, -1 for none
  std::string path;  ///< what the descriptor was opened on, empty when unknown
  std::string args;
  std::size_t opened_at = 0;  ///< the position of the call that opened the descriptor
};

/// The calls of a strace log in their order, each descriptor named by the path it was opened on.
std::vector<Call> read_trace(const std::string& log) {
  static const std::regex opened_path(R"re(^AT_FDCWD, "([^"]*)")re");
  std::map<int, std::pair<std::string, std::size_t>> open_paths;
  std::vector<Call> calls;
  for (const pty::TracedCall& traced : pty::traced_calls(log)) {
    Call call{traced.name, -1, "", traced.args};
    const std::string& args = call.args;
    const std::string& result = traced.result;
    std::smatch path;
    if (call.name == "openat" && std::regex_search(args, path, opened_path)) {
      if (result != "?" && std::stoi(result) >= 0)
        open_paths[std::stoi(result)] = {path[1], calls.size()};
    } else if (!args.empty() && args[0] >= '0' && args[0] <= '9') {
      call.fd = std::stoi(args);
      const auto known = open_paths.find(call.fd);
      if (known != open_paths.end()) {
        call.path = known->second.first;
        call.opened_at = known->second.second;
      }
      if (call.name == "close")
        open_paths.erase(call.fd);
    }
    calls.push_back(call);
  }
  return calls;
}

bool is_sync(const Call& call) {
  return call.name == "syncfs" || call.name == "fsync" || call.name == "fdatasync";
}

/// The position of the last write to the file at `path`.
std::optional<std::size_t> last_write_to(const std::vector<Call>& calls, const std::string& path) {
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i].name == "write" && calls[i].path == path)
      last = i;
  return last;
}

/// The position of the first write to the file at `path`.
std::optional<std::size_t> first_write_to(const std::vector<Call>& calls, const std::string& path) {
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i].name == "write" && calls[i].path == path)
      return i;
  return std::nullopt;
}

/// The position of the first call from `from` on that `matches`.
template <typename Matches>
std::optional<std::size_t> first_after(const std::vector<Call>& calls, std::size_t from,
                                       Matches matches) {
  for (std::size_t i = from; i < calls.size(); ++i)
    if (matches(calls[i]))
      return i;
  return std::nullopt;
}

/// What must be on the medium, and the call before which it must be there.
struct SyncPoint {
  std::string_view name;
  std::vector<std::pair<std::string, std::size_t>> sources;  ///< name, size
  std::string_view keys;
  std::string_view written;  ///< the file on disk 1 whose writing must be synced
  std::string_view before;   ///< "read" of the next key, or "exit_group"
};

class DurabilityTest : public set_run::SetTest {};

TEST_F(DurabilityTest, WhatIsWrittenIsSyncedBeforeTheNextWaitAndTheEnd) {
  const std::string strace = "/usr/bin/strace";
  if (::access(strace.c_str(), X_OK) != 0)
    GTEST_SKIP() << "strace is not installed; it proves the syncs from outside";
  const SyncPoint points[] = {
      // Disk 1 takes BIG.DAT, SMALL.DAT does not fit beside it, and disk 2 is asked for.
      {"a copy before the next disk",
       {{"BIG.DAT", 10240}, {"SMALL.DAT", 8192}},
       "\n",
       "BIG.DAT",
       "read"},
      {"the index before the end", {{"A.TXT", 1024}}, "\n", "DSPAN.$$$", "exit_group"},
  };
  disks_.insert(1);
  for (const SyncPoint& point : points) {
    SCOPED_TRACE(point.name);
    for (const std::string& name : pty::list_dir(sources_.path()))
      ::unlink(source(name).c_str());
    for (const std::string& name : pty::list_dir(disks_.disk(1)))
      ::unlink(on_disk(1, name).c_str());
    for (const auto& [name, size] : point.sources)
      add(name, size);
    pty::TempDir trace_dir;
    const std::string log = trace_dir / "trace.log";

    pty::Options options;
    options.binary = strace;
    options.args = {
        "-f",
        "-o",
        log,
        "-e",
        "trace=syncfs,fsync,fdatasync,read,write,openat,close,rename,renameat,renameat2,"
        "linkat,exit_group",
        pty::dspan_binary(),
        "N",
        "A:",
        "C:\\*.*"};
    // The leak checker cannot run under a tracer.
    options.env = {{"DSPAN_DRIVE_A", disks_.drive_root()},
                   {"DSPAN_DRIVE_A_SIZE", "16K"},
                   {"DSPAN_DRIVE_C", sources_.path()},
                   {"ASAN_OPTIONS", "detect_leaks=0"}};
    const pty::PlainRun run = pty::run_without_terminal(options, point.keys);
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    const std::vector<Call> calls = read_trace(log);
    // Written with no name, opened on its directory, and linked under its own; or, without
    // unnamed files, written under the unfinished name and renamed.
    const std::string written =
        pty::without_unnamed_files(options)
            ? disks_.drive_root() + "/" + std::string(dos::unfinished_file_name)
            : disks_.drive_root();
    const std::string named = disks_.drive_root() + "/" + std::string(point.written);
    const std::optional<std::size_t> write = last_write_to(calls, written);
    ASSERT_TRUE(write) << "no write to " << written;
    const std::optional<std::size_t> renamed = first_after(calls, *write, [&](const Call& call) {
      return (call.name.starts_with("rename") || call.name == "linkat") &&
             call.args.find('"' + named + '"') != std::string::npos;
    });
    ASSERT_TRUE(renamed) << "the file never took the name " << named;
    const std::optional<std::size_t> wait = first_after(calls, *write, [&](const Call& call) {
      return call.name == point.before && (call.name != "read" || call.fd == 0);
    });
    ASSERT_TRUE(wait) << "no " << point.before << " after the write";
    const std::optional<std::size_t> sync = first_after(calls, *write, [&](const Call& call) {
      return is_sync(call) && (call.path == disks_.drive_root() || call.path == written);
    });
    ASSERT_TRUE(sync) << "the disk is never synced after the write";
    EXPECT_LT(*sync, *wait) << "the disk is synced only after the " << point.before;
    // A descriptor opened only to sync would not see a write-back error from before its open.
    const std::optional<std::size_t> first_write = first_write_to(calls, written);
    EXPECT_LT(calls[*sync].opened_at, *first_write)
        << "the disk is synced through a descriptor opened after its first write";
    const std::optional<std::size_t> named_sync = first_after(
        calls, *renamed,
        [&](const Call& call) { return is_sync(call) && call.path == disks_.drive_root(); });
    ASSERT_TRUE(named_sync) << "the disk is never synced after the file took its name";
    EXPECT_LT(*named_sync, *wait) << "the name is synced only after the " << point.before;
  }
}

/// A sync that fails, and what the run is then left with.
struct FailedSync {
  std::string_view name;
  std::vector<std::pair<std::string, std::size_t>> sources;  ///< name, size
  std::string_view call;                                     ///< the sync call that fails
  std::vector<std::string_view> copies;  ///< on disk 1 all the same: written before it
};

TEST_F(DurabilityTest, AFailedSyncEndsTheRunAndTheIndexNeverTakesItsName) {
  if (const std::string why = traced::unavailable(); !why.empty())
    GTEST_SKIP() << why;
  const FailedSync cases[] = {
      // Disk 1 takes BIG.DAT, and the sync before disk 2 is asked for fails.
      {"before the next disk", {{"BIG.DAT", 10240}, {"SMALL.DAT", 8192}}, "syncfs", {"BIG.DAT"}},
      {"of the copies before the index", {{"A.TXT", 1024}}, "syncfs", {"A.TXT"}},
      {"of the index itself", {{"A.TXT", 1024}}, "fdatasync", {"A.TXT"}},
  };
  disks_.insert(1);
  for (const FailedSync& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : pty::list_dir(sources_.path()))
      ::unlink(source(name).c_str());
    for (const std::string& name : pty::list_dir(disks_.disk(1)))
      ::unlink(on_disk(1, name).c_str());
    for (const auto& [name, size] : c.sources)
      add(name, size);
    const std::string call(c.call);
    const pty::PlainRun run = traced::run(disks_, sources_.path(),
                                          {"-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call,
                                           "-e", "inject=" + call + ":error=EIO:when=1"},
                                          {"N", "A:", "C:\\*.*"}, std::string(4, '\r'), "16K");
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("dspan: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("A:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Input/output error"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("$End"), std::string::npos) << run.out;
    EXPECT_FALSE(pty::file_exists(on_disk(1, "DSPAN.$$$")));
    EXPECT_FALSE(pty::file_exists(on_disk(2, "DSPAN.$$$")));
    std::vector<std::string> expected(c.copies.begin(), c.copies.end());
    EXPECT_EQ(pty::list_dir(disks_.disk(1)), expected);
  }
}

/// The thread a line of a `strace -f` log comes from.
std::string thread_of(const pty::TracedCall& call) {
  return call.line.substr(0, call.line.find(' '));
}

TEST_F(DurabilityTest, ALargeCopysFailedSyncInTheBackgroundEndsTheRunBeforeTheIndex) {
  if (const std::string why = traced::unavailable(); !why.empty())
    GTEST_SKIP() << why;
  // Large enough to be put on its disk in the background while the run goes on.
  add("BIG.DAT", std::size_t{3} << 20);
  disks_.insert(1);
  pty::TempDir trace_dir;
  const std::string log = trace_dir / "trace.log";
  const pty::PlainRun run =
      traced::run(disks_, sources_.path(),
                  {"-f", "-qq", "-o", log, "-e", "trace=execve,fdatasync,syncfs", "-e",
                   "inject=fdatasync:error=EIO:when=1"},
                  {"N", "A:", "C:\\*.*"}, std::string(4, '\r'), "8M");

  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("A:"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Input/output error"), std::string::npos) << run.err;
  EXPECT_FALSE(pty::file_exists(on_disk(1, "DSPAN.$$$")));
  const std::vector<pty::TracedCall> calls = pty::traced_calls(log);
  ASSERT_FALSE(calls.empty());
  const std::string program = thread_of(calls.front());
  bool failed_in_background = false;
  for (const pty::TracedCall& call : calls) {
    if (call.name != "fdatasync")
      continue;
    if (thread_of(call) == program)
      ADD_FAILURE() << "the index was synced after the copy failed to be: " << call.line;
    else
      failed_in_background = failed_in_background || call.result == "-1";
  }
  EXPECT_TRUE(failed_in_background) << "the copy was never synced in the background";
}

TEST_F(DurabilityTest, ARunOfThousandsOfCopiesSyncsTheDiskBesideItAsItGoes) {
  if (const std::string why = traced::unavailable(); !why.empty())
    GTEST_SKIP() << why;
  for (int nth = 0; nth < 2500; ++nth)
    add("F" + std::to_string(nth) + ".DAT", 16);
  disks_.insert(1);
  pty::TempDir trace_dir;
  const std::string log = trace_dir / "trace.log";
  const pty::PlainRun run =
      traced::run(disks_, sources_.path(), {"-f", "-qq", "-o", log, "-e", "trace=execve,syncfs"},
                  {"N", "A:", "C:\\*.*"}, std::string(4, '\r'), "8M");

  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<pty::TracedCall> calls = pty::traced_calls(log);
  ASSERT_FALSE(calls.empty());
  const std::string program = thread_of(calls.front());
  int beside = 0;
  for (const pty::TracedCall& call : calls) {
    if (call.name != "syncfs")
      continue;
    if (thread_of(call) == program)
      break;  // the sync before the index: every early one came before it
    ++beside;
  }
  EXPECT_EQ(beside, 2) << "a sync beside the run is expected after every thousand copies";
}

TEST_F(DurabilityTest, WithNoThreadToBeHadALargeCopyIsMadeAndSyncedAllTheSame) {
  if (const std::string why = traced::unavailable(); !why.empty())
    GTEST_SKIP() << why;
  add("BIG.DAT", std::size_t{3} << 20);
  disks_.insert(1);
  const pty::PlainRun run = traced::run(disks_, sources_.path(),
                                        {"-f", "-qq", "-o", "/dev/null", "-e", "trace=clone,clone3",
                                         "-e", "inject=clone,clone3:error=EAGAIN"},
                                        {"N", "A:", "C:\\*.*"}, std::string(4, '\r'), "8M");

  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(pty::read_file(on_disk(1, "BIG.DAT")), pty::read_file(source("BIG.DAT")));
  EXPECT_TRUE(pty::file_exists(on_disk(1, "DSPAN.$$$")));
}

}  // namespace
