#include "dos/disk/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <optional>

#include "dos/disk/disk_interface.h"
#include "dos/disk/drives.h"
#include "dos/disk/find.h"
#include "dos/disk/host_dates.h"
#include "dos/disk/host_files.h"

namespace dos {

namespace {

/// The file of the source open now; the copier reads one source at a time.
struct OpenSource {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  int fd = -1;
};

OpenSource open_source;

/// Opens the regular file at `host_path` for reading, or refuses it (errno set). A FIFO or a
/// device found in a source's place is not opened when it is seen beforehand, and the open
/// itself never waits, so that nothing can hold the run up; `info` describes what was opened.
OwnedFd open_regular_file(const std::string& host_path, struct stat& info) {
  if (stat(host_path.c_str(), &info) != 0) {
    return OwnedFd();
  }
  if (S_ISREG(info.st_mode)) {
    OwnedFd fd(disk_interface().open(host_path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
    // Looked at again: the name may have been given to something else in between. Left
    // non-blocking: a regular file's reads never wait on it.
    if (fd.valid() && fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode)) {
      return fd;
    }
    if (!fd.valid()) {
      return fd;
    }
  }
  errno = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
  return OwnedFd();
}

SourceLook look_of(std::uint64_t size, std::time_t modified) {
  const PackedStamp stamp = packed_stamp_of(modified);
  return {size, stamp.date, stamp.time};
}

}  // namespace

bool is_open_source(std::uint64_t device, std::uint64_t inode) {
  return open_source.fd >= 0 && open_source.device == device && open_source.inode == inode;
}

SourceFile::~SourceFile() {
  close();
}

Status SourceFile::open(std::string_view path) {
  close();
  const std::optional<std::string> host = host_path(path);
  if (!host) {
    return error::invalid_drive;
  }
  struct stat info {};
  fd_ = open_regular_file(*host, info).release();
  if (fd_ < 0) {
    return dos_error_of(errno, *host);
  }
  opened_size_ = static_cast<std::uint64_t>(info.st_size);
  opened_seconds_ = info.st_mtim.tv_sec;
  opened_nanoseconds_ = info.st_mtim.tv_nsec;
  open_source = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                 fd_};
  return {};
}

bool SourceFile::changed_since_open() const {
  struct stat now {};
  if (fd_ < 0 || fstat(fd_, &now) != 0) {
    return true;
  }
  return static_cast<std::uint64_t>(now.st_size) != opened_size_ ||
         now.st_mtim.tv_sec != opened_seconds_ || now.st_mtim.tv_nsec != opened_nanoseconds_;
}

SourceLook SourceFile::look_at_open() const {
  return look_of(opened_size_, opened_seconds_);
}

std::optional<SourceLook> SourceFile::look_now() const {
  struct stat now {};
  if (fd_ < 0 || fstat(fd_, &now) != 0) {
    return std::nullopt;
  }
  return look_of(static_cast<std::uint64_t>(now.st_size), now.st_mtim.tv_sec);
}

bool SourceFile::read_exact(std::span<std::byte> into) {
  if (fd_ < 0) {
    return false;
  }
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t result = disk_interface().read(fd_, into.data() + done, into.size() - done);
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result <= 0) {
      return false;  // an error, or the file ended before the count
    }
    done += static_cast<std::size_t>(result);
  }
  return true;
}

void SourceFile::close() {
  if (fd_ >= 0 && open_source.fd == fd_) {
    open_source = {};
  }
  OwnedFd(fd_).close();
  fd_ = -1;
}

std::optional<std::string> read_whole_file(std::string_view path) {
  const std::optional<std::string> host = host_path(path);
  if (!host) {
    return std::nullopt;
  }
  struct stat info {};
  const OwnedFd fd = open_regular_file(*host, info);
  if (!fd.valid()) {
    return std::nullopt;
  }
  std::string read;
  std::array<char, 16384> chunk{};
  for (;;) {
    const ssize_t result = disk_interface().read(fd.get(), chunk.data(), chunk.size());
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result < 0) {
      return std::nullopt;
    }
    if (result == 0) {
      break;
    }
    read.append(chunk.data(), static_cast<std::size_t>(result));
  }
  return read;
}

}  // namespace dos
