#ifndef DSPAN_TESTS_HARNESS_TRACED_RUN_H_
#define DSPAN_TESTS_HARNESS_TRACED_RUN_H_

// Runs of the real dspan under strace: killed at an exact write, or with the calls it made on
// chosen files written to a log.

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pty/pty_session.h"
#include "pty/temp_tree.h"

namespace traced {

inline constexpr std::string_view strace = "/usr/bin/strace";

/// Why strace cannot be used here; empty when it can.
std::string unavailable();

/// The program started under strace, with no terminal and keys from `keys`. `strace_args`
/// come before the program; the sources are drive C, the disk set drive A.
pty::PlainRun run(const pty::DiskSet& disks, const std::string& sources,
                  std::vector<std::string> strace_args, std::vector<std::string> args,
                  std::string_view keys, const std::string& disk_size = "");

/// The calls that put a copy's bytes on it: writes, and copies from the source inside the disk.
inline constexpr std::string_view copy_writes = "write,copy_file_range";
/// The calls that take a source's bytes: reads, and copies from it inside the disk.
inline constexpr std::string_view source_reads = "read,copy_file_range";

/// strace's arguments to kill the program with SIGKILL at its `nth` write to any of `paths`
/// (each kind of call counted on its own).
std::vector<std::string> kill_at_write(int nth, const std::vector<std::string>& paths);

/// The copy a stopped program is writing: which file, and how far it is written.
struct CopyBeingWritten {
  ino_t inode = 0;
  off_t size = 0;

  /// The file under `directory` that process `pid` holds open to write a copy: an unnamed one,
  /// or one under the unfinished name; none when it holds neither.
  static CopyBeingWritten held_by(pid_t pid, const std::string& directory);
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
             const std::vector<std::string>& paths, std::vector<std::string> args,
             std::string keys);
  ~SteppedRun();
  SteppedRun(const SteppedRun&) = delete;
  SteppedRun& operator=(const SteppedRun&) = delete;

  /// Waits until the program stands at its next stop; false when it ended first.
  bool next_stop();

  /// The program's process id, the first field of every line of the log; 0 before it is known.
  pid_t traced_pid() const;

  /// Lets the stopped program go on.
  void resume();

  /// Lets the program go on through every later stop to its end.
  pty::PlainRun finish();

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

#endif  // DSPAN_TESTS_HARNESS_TRACED_RUN_H_
