/*
 * Sets up small filesystems and a working directory that are undone by destructors, and compares
 * files and the terminal with a state recorded earlier. A test takes FileState::of or
 * fresh_terminal_settings before the run and hands the result to the matching expect function
 * afterwards.
 */
#include "harness/fault_fixture.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fault {

TmpfsMount::TmpfsMount(const std::string& directory, const std::string& options)
    : directory_(directory) {
  if (::mount("tmpfs", directory.c_str(), "tmpfs", 0, options.c_str()) == 0)
    mounted_ = true;
  else
    why_ = "cannot mount a tmpfs (" + options + ") on " + directory + ": " + std::strerror(errno);
}

TmpfsMount::~TmpfsMount() {
  // A busy mount refuses the plain unmount; the lazy one still detaches it from the directory.
  if (mounted_ && ::umount2(directory_.c_str(), 0) != 0)
    ::umount2(directory_.c_str(), MNT_DETACH);
}

bool TmpfsMount::unmount() {
  // Without flags umount2 fails while a file on the mount is open; mounted_ then stays true, so
  // the destructor tries again.
  if (!mounted_ || ::umount2(directory_.c_str(), 0) != 0)
    return false;
  mounted_ = false;
  return true;
}

bool TmpfsMount::protect() {
  return ::mount("tmpfs", directory_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

FileState FileState::of(const std::string& path) {
  FileState state;
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  state.content = pty::read_file(path);
  // Keeps the permission, setuid, setgid and sticky bits and drops the file type.
  state.mode = status.st_mode & 07777;
  state.modified = status.st_mtim;
  return state;
}

void expect_unchanged(const std::string& path, const FileState& before) {
  const FileState now = FileState::of(path);
  // Comparing inside EXPECT_TRUE keeps both contents out of the failure message.
  EXPECT_TRUE(now.content == before.content) << path << ": content changed";
  EXPECT_EQ(now.mode, before.mode) << path;
  EXPECT_EQ(now.modified.tv_sec, before.modified.tv_sec) << path;
  EXPECT_EQ(now.modified.tv_nsec, before.modified.tv_nsec) << path;
}

ScopedWorkingDirectory::ScopedWorkingDirectory() {
  // With a null buffer getcwd allocates the result, which has to be freed here; if it fails, the
  // destructor goes to the root directory instead.
  char* old = ::getcwd(nullptr, 0);
  old_ = old != nullptr ? old : "/";
  std::free(old);
  EXPECT_EQ(::chdir(dir_.path().c_str()), 0);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  // Runs before dir_ is destroyed, so the process has left the directory by the time it is
  // removed.
  [[maybe_unused]] const int ignored = ::chdir(old_.c_str());
}

termios fresh_terminal_settings() {
  pty::Options options;
  options.binary = "/bin/true";
  pty::PtySession session(options);
  session.wait_exit();
  return session.terminal_settings();
}

std::string last_sgr(std::string_view bytes) {
  std::string last;
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 2)) {
    std::size_t end = at + 2;
    // Parameters are digits and semicolons, and only a final m makes the sequence an SGR one:
    // ESC[1;31m followed by ESC[2J gives ESC[1;31m. A sequence cut off at the end is ignored.
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'))
      ++end;
    if (end < bytes.size() && bytes[end] == 'm')
      last = std::string(bytes.substr(at, end + 1 - at));
  }
  return last;
}

void expect_terminal_given_back(const pty::PtySession& session, const termios& before,
                                std::string_view closing) {
  EXPECT_TRUE(pty::same_terminal_settings(before, session.terminal_settings()))
      << "the terminal's modes were not given back";
  EXPECT_TRUE(session.cursor_visible()) << "the cursor was left hidden";
  const std::string& output = session.output();
  // The last occurrence counts, and the SGR sequence before it is the one in force when the
  // closing line was written.
  const std::size_t at = output.rfind(std::string(closing));
  ASSERT_NE(at, std::string::npos) << closing << " not written:\n" << output;
  const std::string sgr = last_sgr(std::string_view(output).substr(0, at));
  // No sequence, a parameter of 0 and no parameter all mean default colours. substr(1) drops the
  // escape byte so that printing the message does not change colours.
  EXPECT_TRUE(sgr.empty() || sgr == "\x1b[0m" || sgr == "\x1b[m")
      << "colours left set before the closing line: " << sgr.substr(1);
  for (int row = 1; row <= 25; ++row) {
    if (session.row_text(row).rfind(std::string(closing), 0) != 0)
      continue;
    // Only the first row beginning with the closing text is judged, by its first cell; the failure
    // after the loop is reached when there is no such row.
    const pty::CellView first = session.cell(row, 1);
    EXPECT_EQ(first.foreground, -1) << "row " << row;
    EXPECT_EQ(first.background, -1) << "row " << row;
    EXPECT_FALSE(first.bold || first.reverse || first.underline) << "row " << row;
    return;
  }
  ADD_FAILURE() << closing << " is not on the screen:\n" << session.screen_text();
}

}  // namespace fault
