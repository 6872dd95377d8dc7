#include "dos/disk/disk_interface.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace dos {

namespace {

/// The interface in use. The real one is never destroyed: descriptors held in statics are
/// closed through it at the very end of the process.
DiskInterface*& current_interface() {
  static DiskInterface* current = new RealDiskInterface;
  return current;
}

}  // namespace

int RealDiskInterface::open(const std::string& host_path, int flags, mode_t mode) {
  return ::open(host_path.c_str(), flags, mode);
}

int RealDiskInterface::open_unnamed(const std::string& directory, mode_t mode) {
#if defined(O_TMPFILE)
  return ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
  static_cast<void>(directory);
  static_cast<void>(mode);
  errno = EOPNOTSUPP;
  return -1;
#endif
}

int RealDiskInterface::link_unnamed(int fd, const std::string& to) {
  // Through /proc the link needs no privilege; AT_EMPTY_PATH, where /proc is missing, does.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return 0;
  if (errno != ENOENT)
    return -1;
#if defined(AT_EMPTY_PATH)
  return linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH);
#else
  return -1;
#endif
}

ssize_t RealDiskInterface::read(int fd, void* into, std::size_t size) {
  return ::read(fd, into, size);
}

ssize_t RealDiskInterface::write(int fd, const void* bytes, std::size_t size) {
  return ::write(fd, bytes, size);
}

int RealDiskInterface::close(int fd) {
  // Linux releases the descriptor even when close reports EINTR, so it is never retried.
  return ::close(fd);
}

int RealDiskInterface::rename(const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE)
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
#elif defined(SYS_renameat2)
  constexpr unsigned int no_replace = 1;
  if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), no_replace) == 0) {
    return 0;
  }
#else
  errno = ENOSYS;
#endif
  if (errno != EINVAL && errno != ENOSYS) {
    return -1;
  }
  // Filesystems without the flag: a hard link fails on an existing name just as well.
  if (link(from.c_str(), to.c_str()) != 0) {
    return -1;
  }
  if (unlink(from.c_str()) != 0) {
    const int failure = errno;
    unlink(to.c_str());
    errno = failure;
    return -1;
  }
  return 0;
}

int RealDiskInterface::rename_replacing(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

int RealDiskInterface::remove(const std::string& host_path) {
  return unlink(host_path.c_str());
}

int RealDiskInterface::make_directory(int directory_fd, const std::string& name, mode_t mode) {
  return mkdirat(directory_fd, name.c_str(), mode);
}

std::optional<std::uint64_t> RealDiskInterface::free_bytes(const std::string& host_path) {
  struct statvfs info {};
  if (statvfs(host_path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

DiskInterface& disk_interface() {
  return *current_interface();
}

DiskInterfaceReplacement::DiskInterfaceReplacement(DiskInterface& replacement)
    : previous_(current_interface()) {
  current_interface() = &replacement;
}

DiskInterfaceReplacement::~DiskInterfaceReplacement() {
  current_interface() = previous_;
}

}  // namespace dos
