#ifndef DSPAN_TESTS_DRIVER_TRACED_RUN_H_
#define DSPAN_TESTS_DRIVER_TRACED_RUN_H_

// Runs of the real dspan under strace: killed at an exact write, or with the calls it made on
// chosen files written to a log.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "dos/disk/files.h"
#include "driver/set_run.h"
#include "pty/pty_session.h"
#include "pty/temp_tree.h"

namespace traced {

inline constexpr std::string_view strace = "/usr/bin/strace";

/// Why strace cannot be used here; empty when it can.
inline std::string unavailable() {
  return ::access(std::string(strace).c_str(), X_OK) == 0 ? "" : "strace is not installed";
}

/// The program started under strace, with no terminal and keys from `keys`. `strace_args`
/// come before the program; the sources are drive C, the disk set drive A.
inline pty::PlainRun run(const pty::DiskSet& disks, const std::string& sources,
                         std::vector<std::string> strace_args, std::vector<std::string> args,
                         std::string_view keys, const std::string& disk_size = "") {
  pty::Options options;
  options.binary = std::string(strace);
  options.args = std::move(strace_args);
  options.args.push_back(pty::dspan_binary());
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.env = set_run::set_options(disks, sources, {}, disk_size, {}).env;
  // The leak checker cannot run under a tracer.
  options.env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
  return pty::run_without_terminal(options, keys);
}

/// The calls that put a copy's bytes on it: writes, and copies from the source inside the disk.
inline constexpr std::string_view copy_writes = "write,copy_file_range";
/// The calls that take a source's bytes: reads, and copies from it inside the disk.
inline constexpr std::string_view source_reads = "read,copy_file_range";

/// strace's arguments to kill the program with SIGKILL at its `nth` write to any of `paths`
/// (each kind of call counted on its own).
inline std::vector<std::string> kill_at_write(int nth, const std::vector<std::string>& paths) {
  std::vector<std::string> args = {"-f", "-o", "/dev/null", "-e",
                                   "trace=" + std::string(copy_writes)};
  for (const std::string& path : paths) {
    args.push_back("-P");
    args.push_back(path);
  }
  args.push_back("-e");
  args.push_back("inject=" + std::string(copy_writes) +
                 ":signal=SIGKILL:when=" + std::to_string(nth));
  return args;
}

/// The copy a stopped program is writing: which file, and how far it is written.
struct CopyBeingWritten {
  ino_t inode = 0;
  off_t size = 0;

  /// The file under `directory` that process `pid` holds open to write a copy: an unnamed one,
  /// or one under the unfinished name; none when it holds neither.
  static CopyBeingWritten held_by(pid_t pid, const std::string& directory) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const std::string& fd : pty::list_dir(fds)) {
      char target[4096];
      const ssize_t length = ::readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
      if (length <= 0)
        continue;
      const std::string_view named(target, static_cast<std::size_t>(length));
      const bool unnamed = named.ends_with(" (deleted)");
      if (!named.starts_with(directory + "/") ||
          (!unnamed && named.find(dos::unfinished_file_name) == std::string_view::npos))
        continue;
      struct stat info {};
      if (::stat((fds + "/" + fd).c_str(), &info) == 0)
        return {info.st_ino, info.st_size};
    }
    return {};
  }
  /// Whether this is another copy than `before` (a number may be used again, a size never
  /// shrinks within one copy).
  bool is_new_since(const CopyBeingWritten& before) const {
    return inode != 0 && (inode != before.inode || size < before.size);
  }
};

/// A run stopped by SIGSTOP at every write to any of `paths` (with none, at every write at all)
/// from the second on, so that the test can change what it likes while the program stands
/// still, and then let it go on.
class SteppedRun {
 public:
  SteppedRun(const pty::DiskSet& disks, const std::string& sources,
             const std::vector<std::string>& paths, std::vector<std::string> args, std::string keys)
      : log_(dir_ / "trace.log") {
    pty::write_file(log_, "");
    std::vector<std::string> strace_args = {"-f", "-o", log_, "-e",
                                            "trace=" + std::string(copy_writes)};
    for (const std::string& path : paths) {
      strace_args.push_back("-P");
      strace_args.push_back(path);
    }
    strace_args.push_back("-e");
    strace_args.push_back("inject=write:signal=SIGSTOP:when=2+1");
    // A copy inside the disk stopped at its entry is restarted when it goes on, and the restart
    // counts as a call of its own: every other call is such a restart.
    strace_args.push_back("-e");
    strace_args.push_back("inject=copy_file_range:signal=SIGSTOP:when=2+2");
    runner_ = std::thread([this, &disks, sources, strace_args, args, keys] {
      result_ = run(disks, sources, strace_args, args, keys);
      ended_ = true;
    });
  }
  ~SteppedRun() {
    // A test that stops early must not leave the program stopped for ever.
    while (!ended_) {
      if (const pid_t pid = traced_pid(); pid > 0)
        ::kill(pid, SIGKILL);
      std::this_thread::yield();
    }
    if (runner_.joinable())
      runner_.join();
  }
  SteppedRun(const SteppedRun&) = delete;
  SteppedRun& operator=(const SteppedRun&) = delete;

  /// Waits until the program stands at its next stop; false when it ended first.
  bool next_stop() {
    // A guard against a program that neither stops nor ends, not a measure of its speed.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      const std::string log = pty::read_file(log_);
      std::size_t stops = 0;
      for (std::size_t at = log.find(stopped); at != std::string::npos;
           at = log.find(stopped, at + 1))
        ++stops;
      if (stops > stops_seen_) {
        stops_seen_ = stops;
        return true;
      }
      if (ended_ || std::chrono::steady_clock::now() > give_up)
        return false;
      std::this_thread::yield();
    }
  }

  /// The program's process id, the first field of every line of the log; 0 before it is known.
  pid_t traced_pid() const {
    const std::string log = pty::read_file(log_);
    return log.empty() ? 0 : static_cast<pid_t>(std::atol(log.c_str()));
  }

  /// Lets the stopped program go on.
  void resume() {
    if (const pid_t pid = traced_pid(); pid > 0)
      ::kill(pid, SIGCONT);
  }

  /// Lets the program go on through every later stop to its end.
  pty::PlainRun finish() {
    while (next_stop())
      resume();
    runner_.join();
    ended_ = true;
    return result_;
  }

 private:
  static constexpr std::string_view stopped = "--- stopped by SIGSTOP ---";

  pty::TempDir dir_;
  std::string log_;
  std::atomic<bool> ended_ = false;
  std::size_t stops_seen_ = 0;
  pty::PlainRun result_;
  std::thread runner_;
};

}  // namespace traced

#endif  // DSPAN_TESTS_DRIVER_TRACED_RUN_H_
