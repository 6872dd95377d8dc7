/*
 * Gives the DOS layer its host file helpers: descriptor ownership, path splitting, and host errors
 * and modes turned into DOS codes and attributes. An OwnedFd that owns nothing holds -1, and both
 * close and release go back to that value. The path functions work on the text alone, except
 * real_path, which asks the host.
 */
#include "dos/disk/host_files.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "dos/disk/disk_interface.h"
#include "dos/disk/find.h"

namespace dos {

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  if (this != &other) {
    // The old descriptor goes before the new one is taken. An error from this close is dropped, so
    // call close() beforehand where it matters.
    close();
    fd_ = other.release();
  }
  return *this;
}

OwnedFd::~OwnedFd() {
  close();
}

int OwnedFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool OwnedFd::close() {
  if (fd_ < 0) {
    return true;
  }
  const int result = disk_interface().close(fd_);
  // Cleared even when the close failed, so the destructor does not close the same number again
  // after the host may have reused it.
  fd_ = -1;
  return result == 0;
}

std::string parent_directory(std::string_view host_path) {
  const std::size_t slash = host_path.rfind('/');
  if (slash == std::string_view::npos) {
    return ".";
  }
  // For "/a" the only slash is the root itself; cutting there would leave an empty path.
  if (slash == 0) {
    return "/";
  }
  return std::string(host_path.substr(0, slash));
}

std::optional<std::string> real_path(const std::string& path) {
  // Given a null buffer, realpath allocates the result, which has to be freed here.
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) {
    return std::nullopt;
  }
  std::string result(real);
  std::free(real);
  return result;
}

std::string_view last_component(std::string_view host_path) {
  const std::size_t slash = host_path.rfind('/');
  return slash == std::string_view::npos ? host_path : host_path.substr(slash + 1);
}

Status dos_error_of(int errno_value, const std::string& host_path) {
  switch (errno_value) {
    case ENOENT: {
      struct stat info {};
      const std::string parent = parent_directory(host_path);
      const bool parent_there = stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
      return parent_there ? error::file_not_found : error::path_not_found;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
      return error::path_not_found;
    case EEXIST:
      return error::file_exists;
    case EMFILE:
    case ENFILE:
      return error::too_many_open_files;
    default:
      return error::access_denied;
  }
}

std::uint8_t attribute_of_entry(unsigned mode, std::string_view name) {
  std::uint8_t attributes = 0;
  // Only the owner's write bit counts: mode 0444 gives read-only, 0644 does not.
  if ((mode & S_IWUSR) == 0) {
    attributes |= attribute::read_only;
  }
  // "." and ".." are the directory itself and its parent, not hidden names.
  if (!name.empty() && name.front() == '.' && name != "." && name != "..") {
    attributes |= attribute::hidden;
  }
  if (S_ISDIR(mode)) {
    attributes |= attribute::directory;
  } else if (S_ISREG(mode)) {
    attributes |= attribute::archive;
  }
  return attributes;
}

std::size_t write_fully(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t result =
        disk_interface().write(fd, bytes.data() + written, bytes.size() - written);
    if (result < 0 && errno == EINTR) {
      continue;
    }
    // Zero ends the loop as well, since retrying might never progress; the caller sees a count
    // below bytes.size().
    if (result <= 0) {
      break;
    }
    written += static_cast<std::size_t>(result);
  }
  return written;
}

}  // namespace dos
