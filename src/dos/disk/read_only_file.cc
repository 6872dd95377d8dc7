#include "dos/disk/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "dos/disk/drives.h"
#include "dos/disk/host_files.h"

namespace dos {

namespace {

/// Puts the file's cached pages out of memory, so that what is read next comes from the medium.
/// Pages still waiting to be written cannot be dropped: they go to the medium first, and false
/// when they could not, errno set: what would be read then is not what the medium holds.
bool drop_cached_pages(int fd) {
  if (fdatasync(fd) != 0)
    return false;
#if defined(POSIX_FADV_DONTNEED)
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
#endif
  return true;
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() {
  close();
}

Status ReadOnlyFile::open(std::string_view path, From from) {
  close();
  const std::optional<std::string> host = host_path(path);
  if (!host)
    return error::invalid_drive;
  OwnedFd fd(::open(host->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid())
    return dos_error_of(errno, *host);
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return error::access_denied;
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  if (from == From::medium && !drop_cached_pages(fd.get()))
    return dos_error_of(errno, *host);
#if defined(POSIX_FADV_SEQUENTIAL)
  posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  size_ = static_cast<std::uint64_t>(info.st_size);
  fd_ = fd.release();
  return {};
}

std::int64_t ReadOnlyFile::read(std::span<std::byte> into) {
  if (fd_ < 0)
    return -1;
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t got = ::read(fd_, into.data() + done, into.size() - done);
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
