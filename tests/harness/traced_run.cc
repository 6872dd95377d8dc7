/*
 * Runs the program under strace and uses strace's signal injection to kill or stop it at chosen
 * write calls. A stepped run drives run() on a second thread, while the test's thread polls the
 * strace log for stops and for the process id. Calls to next_stop() and resume() alternate until
 * finish() joins that thread and hands over its result.
 */
#include "harness/traced_run.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <utility>

#include "dos/disk/files.h"
#include "harness/set_run.h"

namespace traced {

std::string unavailable() {
  return ::access(std::string(strace).c_str(), X_OK) == 0 ? "" : "strace is not installed";
}

pty::PlainRun run(const pty::DiskSet& disks, const std::string& sources,
                  std::vector<std::string> strace_args, std::vector<std::string> args,
                  std::string_view keys, const std::string& disk_size) {
  pty::Options options;
  options.binary = std::string(strace);
  options.args = std::move(strace_args);
  options.args.push_back(pty::dspan_binary());
  options.args.insert(options.args.end(), args.begin(), args.end());
  // Only the environment comes from set_options(); the binary and arguments set above stay.
  options.env = set_run::set_options(disks, sources, {}, disk_size, {}).env;
  // The leak checker cannot run under a tracer.
  options.env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
  return pty::run_without_terminal(options, keys);
}

std::vector<std::string> kill_at_write(int nth, const std::vector<std::string>& paths) {
  std::vector<std::string> args = {"-f", "-o", "/dev/null", "-e",
                                   "trace=" + std::string(copy_writes)};
  for (const std::string& path : paths) {
    args.push_back("-P");
    args.push_back(path);
  }
  // An nth of 3 gives when=3, and the -P options keep calls on other files out of the count.
  args.push_back("-e");
  args.push_back("inject=" + std::string(copy_writes) +
                 ":signal=SIGKILL:when=" + std::to_string(nth));
  return args;
}

CopyBeingWritten CopyBeingWritten::held_by(pid_t pid, const std::string& directory) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const std::string& fd : pty::list_dir(fds)) {
    char target[4096];
    const ssize_t length = ::readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
    if (length <= 0)
      continue;
    const std::string_view named(target, static_cast<std::size_t>(length));
    const bool unnamed = named.ends_with(" (deleted)");
    // The added slash keeps siblings out: for /a/b, the target /a/bc/x does not match.
    if (!named.starts_with(directory + "/") ||
        (!unnamed && named.find(dos::unfinished_file_name) == std::string_view::npos))
      continue;
    // The descriptor's /proc link reaches the open file itself, even one with no name left to look
    // up.
    struct stat info {};
    if (::stat((fds + "/" + fd).c_str(), &info) == 0)
      return {info.st_ino, info.st_size};
  }
  // Inode 0 stands for no copy, and is_new_since() is false for it.
  return {};
}

SteppedRun::SteppedRun(const pty::DiskSet& disks, const std::string& sources,
                       const std::vector<std::string>& paths, std::vector<std::string> args,
                       std::string keys)
    : log_(dir_ / "trace.log") {
  // Made before the thread starts, so early polls find an empty log and traced_pid() gives 0.
  pty::write_file(log_, "");
  std::vector<std::string> strace_args = {"-f", "-o", log_, "-e",
                                          "trace=" + std::string(copy_writes)};
  for (const std::string& path : paths) {
    strace_args.push_back("-P");
    strace_args.push_back(path);
  }
  strace_args.push_back("-e");
  // 2+1 hits calls 2, 3, 4 and so on; the first write passes.
  strace_args.push_back("inject=write:signal=SIGSTOP:when=2+1");
  // A copy inside the disk stopped at its entry is restarted when it goes on, and the restart
  // counts as a call of its own: every other call is such a restart.
  strace_args.push_back("-e");
  strace_args.push_back("inject=copy_file_range:signal=SIGSTOP:when=2+2");
  // The disk set is captured by reference, so the caller must keep it alive until the thread ends.
  runner_ = std::thread([this, &disks, sources, strace_args, args, keys] {
    result_ = run(disks, sources, strace_args, args, keys);
    ended_ = true;
  });
}

SteppedRun::~SteppedRun() {
  // A test that stops early must not leave the program stopped for ever.
  while (!ended_) {
    // Tried again each round, since the process id may not be in the log yet.
    if (const pid_t pid = traced_pid(); pid > 0)
      ::kill(pid, SIGKILL);
    std::this_thread::yield();
  }
  if (runner_.joinable())
    runner_.join();
}

bool SteppedRun::next_stop() {
  // A guard against a program that neither stops nor ends, not a measure of its speed.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const std::string log = pty::read_file(log_);
    std::size_t stops = 0;
    for (std::size_t at = log.find(stopped); at != std::string::npos;
         at = log.find(stopped, at + 1))
      ++stops;
    if (stops > stops_seen_) {
      // Takes the total, so going from 2 stops seen to 4 logged gives a single true.
      stops_seen_ = stops;
      return true;
    }
    if (ended_ || std::chrono::steady_clock::now() > give_up)
      return false;
    std::this_thread::yield();
  }
}

pid_t SteppedRun::traced_pid() const {
  const std::string log = pty::read_file(log_);
  return log.empty() ? 0 : static_cast<pid_t>(std::atol(log.c_str()));
}

void SteppedRun::resume() {
  if (const pid_t pid = traced_pid(); pid > 0)
    ::kill(pid, SIGCONT);
}

pty::PlainRun SteppedRun::finish() {
  while (next_stop())
    resume();
  // The thread writes result_ without a lock, so it must be joined before the result is read.
  runner_.join();
  ended_ = true;
  return result_;
}

}  // namespace traced
