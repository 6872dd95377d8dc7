#include "dos/disk/source_file.h"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <optional>

#include "dos/host/disk_interface.h"
#include "dos/host/drive_mapping.h"
#include "dos/host/host_dates.h"
#include "dos/host/host_errors.h"
#include "dos/host/owned_fd.h"

namespace dos {

namespace {

/// The file of the source open now; the copier reads one source at a time.
struct OpenSource {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  int fd = -1;
};

OpenSource open_source;

/// The host path of the source opened last, made in room kept from source to source.
std::string source_host_path;

/// Opens the regular file at `host_path` for reading, or refuses it (errno set). The open never
/// waits, so that a FIFO or a device found in a source's place cannot hold the run up; what was
/// opened is looked at by its descriptor, and anything but a regular file is closed at once.
/// `info` describes what was opened.
OwnedFd open_regular_file(const std::string& host_path, FileStatus& info) {
  OwnedFd fd(disks().open(host_path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
  if (!fd.valid()) {
    return fd;
  }
  // Left non-blocking: a regular file's reads never wait on it.
  const std::optional<FileStatus> seen = disks().status_of(fd.get());
  if (!seen) {
    return OwnedFd();
  }
  info = *seen;
  if (info.is_regular()) {
    return fd;
  }
  errno = info.is_directory() ? EISDIR : EACCES;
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
  if (!assign_mapped_host_path(source_host_path, path)) {
    return error::invalid_drive;
  }
  FileStatus info;
  fd_ = open_regular_file(source_host_path, info).release();
  if (fd_ < 0) {
    return dos_error_of(errno, source_host_path);
  }
  opened_size_ = info.size;
  opened_seconds_ = info.modified_seconds;
  opened_nanoseconds_ = info.modified_nanoseconds;
  open_source = {info.device, info.inode, fd_};
  return {};
}

bool SourceFile::changed_since_open() const {
  const std::optional<FileStatus> now = fd_ < 0 ? std::nullopt : disks().status_of(fd_);
  if (!now) {
    return true;
  }
  return now->size != opened_size_ || now->modified_seconds != opened_seconds_ ||
         now->modified_nanoseconds != opened_nanoseconds_;
}

SourceLook SourceFile::look_at_open() const {
  return look_of(opened_size_, opened_seconds_);
}

std::optional<SourceLook> SourceFile::look_now() const {
  const std::optional<FileStatus> now = fd_ < 0 ? std::nullopt : disks().status_of(fd_);
  if (!now) {
    return std::nullopt;
  }
  return look_of(now->size, static_cast<std::time_t>(now->modified_seconds));
}

bool SourceFile::read_exact(std::span<std::byte> into) {
  if (fd_ < 0) {
    return false;
  }
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t result = disks().read(fd_, into.data() + done, into.size() - done);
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
  const std::optional<std::string> host = mapped_host_path(path);
  if (!host) {
    return std::nullopt;
  }
  FileStatus info;
  const OwnedFd fd = open_regular_file(*host, info);
  if (!fd.valid()) {
    return std::nullopt;
  }
  std::string read;
  std::array<char, 16384> chunk{};
  for (;;) {
    const ssize_t result = disks().read(fd.get(), chunk.data(), chunk.size());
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
