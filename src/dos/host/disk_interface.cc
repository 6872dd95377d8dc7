#include "dos/host/disk_interface.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "dos/host/real_disk.h"

namespace dos {

namespace {

/// The interface in use. The real one is never destroyed: descriptors held in statics are
/// closed through it at the very end of the process.
DiskInterface*& current_interface() {
  static DiskInterface* current = new RealDiskInterface;
  return current;
}

}  // namespace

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

std::size_t write_fully(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t result =
        disk_interface().write(fd, bytes.data() + written, bytes.size() - written);
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result <= 0) {
      break;
    }
    written += static_cast<std::size_t>(result);
  }
  return written;
}

bool FileStatus::is_regular() const {
  return S_ISREG(mode);
}

bool FileStatus::is_directory() const {
  return S_ISDIR(mode);
}

bool FileStatus::is_link() const {
  return S_ISLNK(mode);
}

}  // namespace dos
