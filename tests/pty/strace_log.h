#ifndef DSPAN_TESTS_PTY_STRACE_LOG_H_
#define DSPAN_TESTS_PTY_STRACE_LOG_H_

#include <string>
#include <vector>

namespace pty {

/// One finished system call of a `strace -f -o LOG` log.
struct TracedCall {
  std::string name;
  std::string args;    ///< between the parentheses, as strace writes them
  std::string result;  ///< the return value, "?" when the process ended inside the call
  std::string line;    ///< the whole line
};

/// The finished calls of the strace log at `log`, in their order.
std::vector<TracedCall> traced_calls(const std::string& log);

}  // namespace pty

#endif  // DSPAN_TESTS_PTY_STRACE_LOG_H_
