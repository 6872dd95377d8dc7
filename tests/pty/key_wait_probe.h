#ifndef DSPAN_TESTS_PTY_KEY_WAIT_PROBE_H_
#define DSPAN_TESTS_PTY_KEY_WAIT_PROBE_H_

#include <sys/types.h>

#include <optional>
#include <string>

namespace pty {

/// Whether a process of the tree under `root` is asleep until the terminal `terminal_path` (a
/// /dev/pts name) has input: in a read of it, or in a poll or select with no time limit. Nothing
/// when the system does not show what its processes are blocked in.
std::optional<bool> tree_waits_for_terminal(pid_t root, const std::string& terminal_path);

}  // namespace pty

#endif  // DSPAN_TESTS_PTY_KEY_WAIT_PROBE_H_
