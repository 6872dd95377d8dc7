#ifndef DSPAN_TESTS_HARNESS_COMPANION_TRACE_H_
#define DSPAN_TESTS_HARNESS_COMPANION_TRACE_H_

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace companion_run {

inline constexpr std::string_view strace_binary = "/usr/bin/strace";

/// Whether strace can be run here; it proves from outside what a run did to the files.
bool have_strace();

/// The arguments that trace every call naming a file, and the advice and writes on descriptors,
/// of `binary` into `log`.
std::vector<std::string> traced(const std::string& log, const std::string& binary,
                                const std::vector<std::string>& args);

/// What a trace shows a run did under a directory.
struct TracedFiles {
  std::vector<std::string> changes;    ///< calls that open for writing, create, remove, rename...
  std::set<std::string> read;          ///< files opened for reading
  std::set<std::string> medium_reads;  ///< files whose cached pages were put out before reading
};

/// The calls of the strace `log` that name a path beginning with one of `roots`.
TracedFiles files_under(const std::string& log, const std::vector<std::string>& roots);

}  // namespace companion_run

#endif  // DSPAN_TESTS_HARNESS_COMPANION_TRACE_H_
