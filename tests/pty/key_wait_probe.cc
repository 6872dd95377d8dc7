#include "pty/key_wait_probe.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace pty {

namespace {

/// The text of a small /proc file; nothing when it cannot be read.
std::optional<std::string> read_proc_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  std::string text;
  char buffer[1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0)
      break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

/// The numeric entries of a /proc directory.
std::vector<pid_t> numbered_entries(const std::string& path) {
  std::vector<pid_t> ids;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr)
    return ids;
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t id = static_cast<pid_t>(std::atoi(entry->d_name));
    if (id > 0)
      ids.push_back(id);
  }
  ::closedir(dir);
  return ids;
}

/// The call a task is asleep in, from its syscall file: the number and its six arguments.
struct BlockedCall {
  long number = -1;
  std::array<unsigned long long, 6> args{};
};

/// Nothing while the task runs (or has gone); a number of -1 when it sleeps outside a call.
std::optional<BlockedCall> blocked_call(pid_t pid, pid_t task) {
  const std::optional<std::string> text =
      read_proc_file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(task) + "/syscall");
  if (!text || text->rfind("running", 0) == 0)
    return std::nullopt;
  std::istringstream fields(*text);
  BlockedCall call;
  if (!(fields >> call.number))
    return std::nullopt;
  for (unsigned long long& arg : call.args)
    fields >> std::hex >> arg;
  return call;
}

std::string descriptor_target(pid_t pid, unsigned long long fd) {
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  char target[256];
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

/// Whether `call` sleeps until input comes, however long that takes. A poll with a time limit
/// is not a key wait: the program is still deciding what it has read (an Escape or the start of
/// a sequence).
bool waits_without_limit(const BlockedCall& call, pid_t pid, const std::string& terminal_path) {
  switch (call.number) {
    case SYS_read:
      return descriptor_target(pid, call.args[0]) == terminal_path;
    case SYS_ppoll:
      return call.args[2] == 0;
    case SYS_pselect6:
      return call.args[4] == 0;
#ifdef SYS_poll
    case SYS_poll:
      return static_cast<int>(call.args[2]) < 0;
#endif
#ifdef SYS_select
    case SYS_select:
      return call.args[4] == 0;
#endif
    default:
      return false;
  }
}

bool process_waits(pid_t pid, const std::string& terminal_path, std::vector<pid_t>& children) {
  bool waits = false;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const pid_t task : numbered_entries(tasks)) {
    if (const std::optional<BlockedCall> call = blocked_call(pid, task))
      waits = waits || waits_without_limit(*call, pid, terminal_path);
    std::istringstream below(
        read_proc_file(tasks + "/" + std::to_string(task) + "/children").value_or(""));
    for (pid_t child = 0; below >> child;)
      children.push_back(child);
  }
  return waits;
}

}  // namespace

std::optional<bool> tree_waits_for_terminal(pid_t root, const std::string& terminal_path) {
  static const bool shown = read_proc_file("/proc/self/syscall").has_value();
  if (!shown)
    return std::nullopt;
  std::vector<pid_t> pending = {root};
  while (!pending.empty()) {
    const pid_t pid = pending.back();
    pending.pop_back();
    if (process_waits(pid, terminal_path, pending))
      return true;
  }
  return false;
}

}  // namespace pty
