#ifndef DSPAN_TESTS_DRIVER_TRACED_RUN_H_
#define DSPAN_TESTS_DRIVER_TRACED_RUN_H_

// Runs of the real dspan under strace: killed at an exact write, or with the calls it made on
// chosen files written to a log.

#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/set_run.h"
#include "pty/pty_session.h"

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

/// strace's arguments to kill the program with SIGKILL at its `nth` write to any of `paths`.
inline std::vector<std::string> kill_at_write(int nth, const std::vector<std::string>& paths) {
  std::vector<std::string> args = {"-f", "-o", "/dev/null", "-e", "trace=write"};
  for (const std::string& path : paths) {
    args.push_back("-P");
    args.push_back(path);
  }
  args.push_back("-e");
  args.push_back("inject=write:signal=SIGKILL:when=" + std::to_string(nth));
  return args;
}

}  // namespace traced

#endif  // DSPAN_TESTS_DRIVER_TRACED_RUN_H_
