/*
 * Builds the argument list for strace and sorts the log of such a run into files changed, files
 * read and files whose cached pages were dropped. The log is gone through once in order, because a
 * descriptor in a later call can only be turned into a path by the open that came before it.
 */
#include "harness/companion_trace.h"

#include <unistd.h>

#include <map>
#include <regex>

#include "pty/strace_log.h"

namespace companion_run {

bool have_strace() {
  return ::access(std::string(strace_binary).c_str(), X_OK) == 0;
}

std::vector<std::string> traced(const std::string& log, const std::string& binary,
                                const std::vector<std::string>& args) {
  // The binary's own arguments must follow it, or strace would take them as its options; -f
  // follows child processes as well.
  std::vector<std::string> all = {
      "-f", "-o", log, "-e", "trace=%file,fadvise64,write,ftruncate", "-e", "signal=none", binary};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

TracedFiles files_under(const std::string& log, const std::vector<std::string>& roots) {
  static const std::regex quoted(R"re("([^"]*)")re");
  // Calls that only look at a path. Any call not listed here and not an open counts as a change,
  // so a new harmless call has to be added.
  static const std::set<std::string> looking = {"newfstatat", "stat",      "lstat",      "statx",
                                                "access",     "faccessat", "faccessat2", "readlink",
                                                "readlinkat", "getcwd",    "statfs",     "execve"};
  TracedFiles files;
  std::map<int, std::string> open_paths;
  for (const pty::TracedCall& call : pty::traced_calls(log)) {
    const std::string& name = call.name;
    const std::string& args = call.args;
    const std::string& result = call.result;
    const std::string& line = call.line;
    if (name == "fadvise64" && args.find("POSIX_FADV_DONTNEED") != std::string::npos) {
      // stoi stops at the comma, so arguments beginning "5, 0, 0" give descriptor 5.
      const auto known = open_paths.find(std::stoi(args));
      if (known != open_paths.end())
        files.medium_reads.insert(known->second);
      continue;
    }
    std::smatch path;
    if (!std::regex_search(args, path, quoted))
      continue;
    const bool opens = name == "openat" || name == "open";
    // A result of "?" has no number and would make stoi throw. Opens are remembered before the
    // roots are checked, and a reused descriptor number takes its newest path.
    if (opens && result != "?" && std::stoi(result) >= 0)
      open_paths[std::stoi(result)] = path[1];
    bool under = false;
    for (const std::string& root : roots)
      under = under || std::string(path[1]).rfind(root, 0) == 0;
    if (!under)
      continue;
    if (opens) {
      // An open for writing counts as a change even when it failed, while a file counts as read
      // only when its open succeeded.
      const bool writes =
          args.find("O_WRONLY") != std::string::npos || args.find("O_RDWR") != std::string::npos ||
          args.find("O_CREAT") != std::string::npos || args.find("O_TRUNC") != std::string::npos;
      if (writes)
        files.changes.push_back(line);
      else if (result != "?" && std::stoi(result) >= 0)
        files.read.insert(path[1]);
    } else if (!looking.contains(name)) {
      files.changes.push_back(line);
    }
  }
  return files;
}

}  // namespace companion_run
