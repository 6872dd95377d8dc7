#include "dos/disk/read_only_file.h"

#include <fcntl.h>

#include <cerrno>
#include <optional>
#include <string>

#include "dos/host/disk_interface.h"
#include "dos/host/drive_mapping.h"
#include "dos/host/host_errors.h"
#include "dos/host/owned_fd.h"

namespace dos {

namespace {

/// Puts what is still waiting to be written of the file on its medium, so that its cached pages
/// can be let go and what is read next comes from the medium; false, errno set, when it could
/// not: what would be read then is not what the medium holds.
bool pending_pages_written(int fd, ReadOnlyFile::From from) {
  return from != ReadOnlyFile::From::medium || disks().sync_data(fd) == 0;
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() {
  close();
}

Status ReadOnlyFile::open(std::string_view path, From from) {
  close();
  const std::optional<std::string> host = mapped_host_path(path);
  if (!host)
    return error::invalid_drive;
  // Opened without waiting on a FIFO put in its place; a regular file's reads never wait.
  OwnedFd fd(disks().open(*host, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
  if (!fd.valid())
    return dos_error_of(errno, *host);
  const std::optional<FileStatus> info = disks().status_of(fd.get());
  if (!info || !info->is_regular())
    return error::access_denied;
  if (!pending_pages_written(fd.get(), from))
    return dos_error_of(errno, *host);
  disks().advise_reading(fd.get(), from == From::medium        ? Reading::from_medium
                                   : from == From::cache_alone ? Reading::alone_in_order
                                                               : Reading::beside_another);
  size_ = info->size;
  fd_ = fd.release();
  return {};
}

std::int64_t ReadOnlyFile::read(std::span<std::byte> into) {
  if (fd_ < 0)
    return -1;
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t got = disks().read(fd_, into.data() + done, into.size() - done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return -1;
    if (got == 0)
      break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

void ReadOnlyFile::close() {
  OwnedFd(fd_).close();
  fd_ = -1;
  size_ = 0;
}

}  // namespace dos
