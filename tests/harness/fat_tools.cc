/*
 * Finds an installed tool and runs it as a child process with its output going to scratch files,
 * so no pipe can fill up and block it.
 */
#include "harness/fat_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pty/temp_tree.h"

extern char** environ;

namespace fat_tools {

std::string tool(std::initializer_list<const char*> candidates) {
  for (const char* path : candidates)
    if (::access(path, X_OK) == 0)
      return path;
  return "";
}

std::optional<std::string> run_tool(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers refer to the strings in argv, which outlive the spawn; the null pointer added
  // below ends the list.
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pty::TempDir scratch;
  const std::string out = scratch / "stdout";
  const std::string complaints = scratch / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, complaints.c_str(), O_WRONLY | O_CREAT, 0600);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so the first argument must be a path, and argv must not be
  // empty.
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // The tests run in order: waitpid only after a successful spawn, and the files only after the
  // child has ended.
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0 || !pty::read_file(complaints).empty())
    return std::nullopt;
  return pty::read_file(out);
}

}  // namespace fat_tools
