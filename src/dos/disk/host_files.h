#ifndef DSPAN_DOS_DISK_HOST_FILES_H_
#define DSPAN_DOS_DISK_HOST_FILES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dos/disk/status.h"

namespace dos {

/// A host file descriptor, closed when it goes out of scope.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept;
  ~OwnedFd();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  /// Gives the descriptor up without closing it.
  int release();
  /// Closes now; false when the close reported an error.
  bool close();

 private:
  int fd_ = -1;
};

/// The directory holding `host_path` ("." for a bare name).
std::string parent_directory(std::string_view host_path);

/// `path` with every link and `.` or `..` resolved; none when it does not exist.
std::optional<std::string> real_path(const std::string& path);

/// The last component of `host_path`.
std::string_view last_component(std::string_view host_path);

/// The DOS error for a failed host call with `errno_value` on `host_path`: a missing file in a
/// present directory is "file not found", one in a missing directory "path not found".
Status dos_error_of(int errno_value, const std::string& host_path);

/// The DOS attribute byte of an entry with host `mode` and `name`.
std::uint8_t attribute_of_entry(unsigned mode, std::string_view name);

/// Writes all of `bytes`, retrying short writes and interruptions; the count actually written.
std::size_t write_fully(int fd, std::string_view bytes);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_HOST_FILES_H_
