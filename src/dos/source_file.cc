/*
 * Reads host files through POSIX descriptors, with host_path first mapping the given path.
 * SourceFile keeps one descriptor between calls, so read_exact fails until open has succeeded,
 * while read_whole_file does everything in one call. Both retry reads that a signal interrupts.
 */
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>

#include "dos/drives.h"
#include "dos/files.h"
#include "dos/find.h"
#include "dos/host_files.h"

namespace dos {

SourceFile::~SourceFile() {
  close();
}

bool SourceFile::open(std::string_view path) {
  close();
  const std::optional<std::string> host = host_path(path);
  if (!host) {
    return false;
  }
  fd_ = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
  return fd_ >= 0;
}

bool SourceFile::read_exact(std::span<std::byte> into) {
  if (fd_ < 0) {
    return false;
  }
  // A read may return less than asked: of 512 bytes, a first result of 200 leaves 312 to fetch at
  // offset 200.
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t result = ::read(fd_, into.data() + done, into.size() - done);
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
  OwnedFd(fd_).close();
  // Keeps a later close, such as the destructor's, off a descriptor number the system may have
  // reused.
  fd_ = -1;
}

int read_whole_file(std::string_view path, std::string& content) {
  const std::optional<std::string> host = host_path(path);
  if (!host) {
    return error::invalid_drive;
  }
  OwnedFd fd(::open(host->c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    return dos_error_of(errno, *host);
  }
  // Gathered apart from `content`, which stays unchanged if a read fails midway.
  std::string read;
  std::array<char, 16384> chunk{};
  for (;;) {
    const ssize_t result = ::read(fd.get(), chunk.data(), chunk.size());
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result < 0) {
      return error::access_denied;
    }
    if (result == 0) {
      break;
    }
    read.append(chunk.data(), static_cast<std::size_t>(result));
  }
  content = std::move(read);
  return 0;
}

}  // namespace dos
