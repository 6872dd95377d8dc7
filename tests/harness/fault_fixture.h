#ifndef DSPAN_TESTS_HARNESS_FAULT_FIXTURE_H_
#define DSPAN_TESTS_HARNESS_FAULT_FIXTURE_H_

// What the fault tests share: small real filesystems, the state of a source file, the current
// directory of a run, and the terminal as a run leaves it.

#include <sys/types.h>
#include <termios.h>
#include <time.h>

#include <string>
#include <string_view>

#include "pty/pty_session.h"
#include "pty/temp_tree.h"

namespace fault {

/// A tmpfs mounted on a directory for the length of a test; mounted() is false where the test
/// may not mount (not root, no mount namespace), and why() says why.
class TmpfsMount {
 public:
  TmpfsMount(const std::string& directory, const std::string& options);
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

  /// Takes the medium out: false when it is still held (a file open on it, say).
  bool unmount();

  /// Makes the mounted filesystem read-only, as a write-protect tab does.
  bool protect();

 private:
  std::string directory_;
  bool mounted_ = false;
  std::string why_;
};

/// What a source file is: its bytes, its mode and its modification time.
struct FileState {
  std::string content;
  mode_t mode = 0;
  struct timespec modified {};

  static FileState of(const std::string& path);
};

/// Expects the file at `path` to be as `before` found it.
void expect_unchanged(const std::string& path, const FileState& before);

/// Runs the program from an empty directory of its own, so that a path that falls back on the
/// current directory shows there.
class ScopedWorkingDirectory {
 public:
  ScopedWorkingDirectory();
  ~ScopedWorkingDirectory();
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

  const std::string& path() const { return dir_.path(); }

 private:
  pty::TempDir dir_;
  std::string old_;
};

/// The settings a new terminal starts with, read from one that ran a program which leaves
/// them alone.
termios fresh_terminal_settings();

/// The last SGR sequence in `bytes`, empty when there is none.
std::string last_sgr(std::string_view bytes);

/// Expects the terminal as the program found it once it has ended with `closing` on the
/// screen: the same modes, the cursor shown, and the closing line in the default colours.
void expect_terminal_given_back(const pty::PtySession& session, const termios& before,
                                std::string_view closing);

}  // namespace fault

#endif  // DSPAN_TESTS_HARNESS_FAULT_FIXTURE_H_
