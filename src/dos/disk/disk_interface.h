#ifndef DSPAN_DOS_DISK_DISK_INTERFACE_H_
#define DSPAN_DOS_DISK_DISK_INTERFACE_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace dos {

/// The host calls through which the disk operations open, read, write and close files, rename
/// and remove them, make directories and ask for free space. Every write path goes through the
/// one interface in use, so a test can put a double in its place that fails a chosen call.
/// Each call answers as the host call it stands for: -1 (or nothing) with errno set on failure.
class DiskInterface {
 public:
  DiskInterface() = default;
  DiskInterface(const DiskInterface&) = delete;
  DiskInterface& operator=(const DiskInterface&) = delete;
  virtual ~DiskInterface() = default;

  /// Opens the file at `host_path`; a descriptor.
  virtual int open(const std::string& host_path, int flags, mode_t mode) = 0;
  /// Opens a new file with no name in the directory `directory`, for writing (O_TMPFILE); it
  /// vanishes when closed unless linked first. EOPNOTSUPP, EISDIR or EINVAL where the
  /// filesystem cannot make one.
  virtual int open_unnamed(const std::string& directory, mode_t mode) = 0;
  /// Gives the unnamed file open as `fd` the name `to`, never replacing a file at `to`.
  virtual int link_unnamed(int fd, const std::string& to) = 0;
  /// Reads at most `size` bytes; the count read, 0 at the end of the file.
  virtual ssize_t read(int fd, void* into, std::size_t size) = 0;
  /// Writes at most `size` bytes; the count written.
  virtual ssize_t write(int fd, const void* bytes, std::size_t size) = 0;
  /// Closes `fd`; the descriptor is released even when the close fails.
  virtual int close(int fd) = 0;
  /// Renames `from` to `to`, never replacing a file that is already at `to`.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  /// Gives `from` the name `to`, replacing what holds it in one step.
  virtual int rename_replacing(const std::string& from, const std::string& to) = 0;
  /// Removes the file or link at `host_path`.
  virtual int remove(const std::string& host_path) = 0;
  /// Makes the directory `name` in the open directory `directory_fd` (AT_FDCWD: `name` is a
  /// host path of its own).
  virtual int make_directory(int directory_fd, const std::string& name, mode_t mode) = 0;
  /// The bytes free to an ordinary user on the filesystem holding `host_path`.
  virtual std::optional<std::uint64_t> free_bytes(const std::string& host_path) = 0;
};

/// The host's own filesystem.
class RealDiskInterface : public DiskInterface {
 public:
  int open(const std::string& host_path, int flags, mode_t mode) override;
  int open_unnamed(const std::string& directory, mode_t mode) override;
  int link_unnamed(int fd, const std::string& to) override;
  ssize_t read(int fd, void* into, std::size_t size) override;
  ssize_t write(int fd, const void* bytes, std::size_t size) override;
  int close(int fd) override;
  int rename(const std::string& from, const std::string& to) override;
  int rename_replacing(const std::string& from, const std::string& to) override;
  int remove(const std::string& host_path) override;
  int make_directory(int directory_fd, const std::string& name, mode_t mode) override;
  std::optional<std::uint64_t> free_bytes(const std::string& host_path) override;
};

/// The interface the disk operations use now: the real one unless another was put in its place.
DiskInterface& disk_interface();

/// Puts `replacement` in place of the interface in use for as long as it lives.
class DiskInterfaceReplacement {
 public:
  explicit DiskInterfaceReplacement(DiskInterface& replacement);
  DiskInterfaceReplacement(const DiskInterfaceReplacement&) = delete;
  DiskInterfaceReplacement& operator=(const DiskInterfaceReplacement&) = delete;
  ~DiskInterfaceReplacement();

 private:
  DiskInterface* previous_;
};

}  // namespace dos

#endif  // DSPAN_DOS_DISK_DISK_INTERFACE_H_
