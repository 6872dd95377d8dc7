#include "dos/host/real_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <system_error>

#ifdef __linux__
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#endif

#include "dos/host/held_directory.h"

namespace dos {

namespace {

/// The least range whose writing back puts its whole file on the disk in the background; a
/// smaller one is only started, in passing.
constexpr std::uint64_t background_sync_from = std::uint64_t{1024} * 1024;
/// The most files waiting for the background at a time, each held open.
constexpr std::size_t files_waiting = 64;

int sync_in_background(int fd, BackgroundSync::Scope scope) {
#ifdef __linux__
  if (scope == BackgroundSync::Scope::whole_filesystem)
    return syncfs(fd);
#endif
  return scope == BackgroundSync::Scope::data ? fdatasync(fd) : fsync(fd);
}

/// A sync's `result`, or the failure of the bytes written back before it when there was one.
int failed_by(int background_failure, int result) {
  if (result != 0 || background_failure == 0)
    return result;
  errno = background_failure;
  return -1;
}

FileStatus status_from(const struct stat& info) {
  return FileStatus{static_cast<unsigned>(info.st_mode),
                    static_cast<std::uint64_t>(info.st_size),
                    static_cast<std::uint64_t>(info.st_dev),
                    static_cast<std::uint64_t>(info.st_ino),
                    static_cast<std::int64_t>(info.st_mtim.tv_sec),
                    static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

/// A root on another filesystem than its parent: "/" too, which is its own parent.
bool is_mount_point_by_devices(const std::string& root, const struct stat& self) {
  struct stat parent {};
  if (stat((root + "/..").c_str(), &parent) != 0) {
    return false;
  }
  return parent.st_dev != self.st_dev || parent.st_ino == self.st_ino;
}

std::uint64_t filesystem_id_of(const struct statfs& filesystem) {
  // The id is two ints whose meaning the kernel keeps to itself; copied as one opaque number.
  std::uint64_t id = 0;
  static_assert(sizeof filesystem.f_fsid <= sizeof id);
  std::memcpy(&id, &filesystem.f_fsid, sizeof filesystem.f_fsid);
  return id;
}

std::optional<std::uint32_t> volume_serial_of([[maybe_unused]] int root) {
#if defined(__linux__) && defined(FAT_IOCTL_GET_VOLUME_ID)
  __u32 serial = 0;
  // Any other filesystem refuses the request (ENOTTY): it has no serial to give.
  if (ioctl(root, FAT_IOCTL_GET_VOLUME_ID, &serial) == 0)
    return static_cast<std::uint32_t>(serial);
#endif
  return std::nullopt;
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

}  // namespace

int RealDiskInterface::open(const std::string& host_path, int flags, mode_t mode) {
  return ::open(host_path.c_str(), flags, mode);
}

int RealDiskInterface::open_unnamed(const std::string& directory, mode_t mode,
                                    const std::string& final_name) {
  // The host's directories have room for every name.
  static_cast<void>(final_name);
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

int RealDiskInterface::open_unnamed_in(int directory_fd, const std::string& directory, mode_t mode,
                                       const std::string& final_name) {
#if defined(O_TMPFILE)
  if (directory_fd >= 0)
    return openat(directory_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#endif
  return open_unnamed(directory, mode, final_name);
}

int RealDiskInterface::link_unnamed_in(int fd, int directory_fd, const std::string& name,
                                       const std::string& to) {
  if (directory_fd < 0)
    return link_unnamed(fd, to);
#if defined(AT_EMPTY_PATH)
  // The descriptor itself needs the privilege to link it; once refused, /proc is asked instead.
  static bool empty_path_refused = false;
  if (!empty_path_refused) {
    if (linkat(fd, "", directory_fd, name.c_str(), AT_EMPTY_PATH) == 0)
      return 0;
    if (errno != ENOENT && errno != EPERM)
      return -1;
    empty_path_refused = true;
  }
#endif
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, self.c_str(), directory_fd, name.c_str(), AT_SYMLINK_FOLLOW);
}

ssize_t RealDiskInterface::read(int fd, void* into, std::size_t size) {
  return ::read(fd, into, size);
}

ssize_t RealDiskInterface::write(int fd, const void* bytes, std::size_t size) {
  return ::write(fd, bytes, size);
}

ssize_t RealDiskInterface::copy_range(int from_fd, int to_fd, std::size_t size) {
  return copy_file_range(from_fd, nullptr, to_fd, nullptr, size, 0);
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
  // The directory of the copies, held open, is asked by its descriptor: the query made before
  // every copy then walks no path.
  const int held = descriptor_if_held(host_path);
#ifdef __linux__
  // The one call statvfs makes, with none of its conversion: its fragment size is the
  // filesystem's, or the block size where the filesystem gives none.
  struct statfs info {};
  if ((held >= 0 ? fstatfs(held, &info) : statfs(host_path.c_str(), &info)) != 0) {
    return std::nullopt;
  }
  const auto fragment =
      static_cast<std::uint64_t>(info.f_frsize != 0 ? info.f_frsize : info.f_bsize);
#else
  struct statvfs info {};
  if ((held >= 0 ? fstatvfs(held, &info) : statvfs(host_path.c_str(), &info)) != 0) {
    return std::nullopt;
  }
  const auto fragment = static_cast<std::uint64_t>(info.f_frsize);
#endif
  return static_cast<std::uint64_t>(info.f_bavail) * fragment;
}

int RealDiskInterface::open_at(int directory_fd, const std::string& name, int flags) {
  return openat(directory_fd, name.c_str(), flags);
}

int RealDiskInterface::change_mode(const std::string& host_path, unsigned mode) {
  return chmod(host_path.c_str(), static_cast<mode_t>(mode));
}

std::optional<FileStatus> RealDiskInterface::status(const std::string& host_path, Links links) {
  struct stat info {};
  const int result =
      links == Links::follow ? ::stat(host_path.c_str(), &info) : lstat(host_path.c_str(), &info);
  if (result != 0)
    return std::nullopt;
  return status_from(info);
}

std::optional<FileStatus> RealDiskInterface::status_of(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0)
    return std::nullopt;
  return status_from(info);
}

std::optional<FileStatus> RealDiskInterface::status_at(int directory_fd, const std::string& name) {
  struct stat info {};
  if (fstatat(directory_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  return status_from(info);
}

std::optional<FileStatus> RealDiskInterface::status_in(int directory_fd, const std::string& name,
                                                       const std::string& host_path) {
  if (directory_fd < 0)
    return status(host_path, Links::not_followed);
  return status_at(directory_fd, name);
}

std::optional<bool> RealDiskInterface::mount_point(const std::string& host_path) {
#if defined(STATX_ATTR_MOUNT_ROOT)
  // One call tells both, where the kernel knows a mount's root.
  struct statx info {};
  if (statx(AT_FDCWD, host_path.c_str(), 0, STATX_TYPE, &info) == 0 &&
      (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
    if (!S_ISDIR(info.stx_mode))
      return std::nullopt;
    return (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
#endif
  struct stat self {};
  if (::stat(host_path.c_str(), &self) != 0 || !S_ISDIR(self.st_mode))
    return std::nullopt;
  return is_mount_point_by_devices(host_path, self);
}

std::optional<std::string> RealDiskInterface::real_path(const std::string& host_path) {
  char* real = realpath(host_path.c_str(), nullptr);
  if (real == nullptr)
    return std::nullopt;
  std::string result(real);
  std::free(real);
  return result;
}

int RealDiskInterface::read_directory(int directory_fd,
                                      const std::function<void(std::string_view name)>& each) {
  // A descriptor of its own: closing the listing must leave the caller's open.
  const int own = fcntl(directory_fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0)
    return -1;
  const std::unique_ptr<DIR, DirectoryCloser> directory(fdopendir(own));
  if (!directory) {
    const int failure = errno;
    ::close(own);
    errno = failure;
    return -1;
  }
  // The duplicate shares the offset: the listing starts at the first entry whatever was read.
  rewinddir(directory.get());
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(directory.get());
    if (entry == nullptr)
      return errno == 0 ? 0 : -1;
    each(entry->d_name);
  }
}

int RealDiskInterface::stamp(int fd, std::int64_t seconds) {
  const std::array<struct timespec, 2> times{timespec{static_cast<std::time_t>(seconds), 0},
                                             timespec{static_cast<std::time_t>(seconds), 0}};
  return futimens(fd, times.data());
}

void RealDiskInterface::start_writeback(int fd, [[maybe_unused]] std::uint64_t offset,
                                        std::uint64_t count) {
  BackgroundSync* const syncing = count >= background_sync_from ? background() : nullptr;
  if (syncing != nullptr && syncing->hand_over(fd, BackgroundSync::Scope::data))
    return;
#if defined(SYNC_FILE_RANGE_WRITE)
  sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(count), SYNC_FILE_RANGE_WRITE);
#endif
}

void RealDiskInterface::start_sync(int fd) {
  // Only early: when too much waits already, the sync that must find it there does it all.
  if (BackgroundSync* const syncing = background())
    static_cast<void>(syncing->hand_over(fd, BackgroundSync::Scope::whole_filesystem));
}

BackgroundSync* RealDiskInterface::background() {
  if (!background_ && !background_refused_) {
    try {
      background_ = std::make_unique<BackgroundSync>(sync_in_background, files_waiting);
    } catch (const std::system_error&) {
      // No thread to be had: every sync is then made when it must be, and only then.
      background_refused_ = true;
    }
  }
  return background_.get();
}

void RealDiskInterface::finish_writeback() {
  if (background_)
    background_->finish();
}

int RealDiskInterface::background_failure_on_disk_of(int fd) {
  if (!background_)
    return 0;
  background_->finish();
  struct stat info {};
  if (!background_->any_failure() || fstat(fd, &info) != 0)
    return 0;
  return background_->take_failure(info.st_dev);
}

int RealDiskInterface::sync_data(int fd) {
  const int failure = background_failure_on_disk_of(fd);
  return failed_by(failure, fdatasync(fd));
}

int RealDiskInterface::sync(int fd, [[maybe_unused]] bool whole_filesystem) {
  const int failure = background_failure_on_disk_of(fd);
#ifdef __linux__
  if (whole_filesystem)
    return failed_by(failure, syncfs(fd));
#endif
  return failed_by(failure, fsync(fd));
}

void RealDiskInterface::advise_reading([[maybe_unused]] int fd, [[maybe_unused]] Reading reading) {
  // A file read beside another gets no hint of sequential reading: the larger read-ahead it asks
  // for slowed the reading of two files side by side, as a comparison reads them.
#if defined(POSIX_FADV_DONTNEED) && defined(POSIX_FADV_SEQUENTIAL)
  if (reading == Reading::from_medium)
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  else if (reading == Reading::alone_in_order)
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

std::optional<MediumIdentity> RealDiskInterface::medium_identity(const std::string& root) {
  // One open of the root answers all three questions about the same directory, even if the
  // link to it were re-pointed meanwhile.
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  struct stat status {};
  struct statfs filesystem {};
  std::optional<MediumIdentity> identity;
  if (fstat(fd, &status) == 0 && fstatfs(fd, &filesystem) == 0) {
    identity = MediumIdentity{static_cast<std::uint64_t>(status.st_dev),
                              static_cast<std::uint64_t>(status.st_ino),
                              filesystem_id_of(filesystem), volume_serial_of(fd)};
  }
  ::close(fd);
  return identity;
}

}  // namespace dos
