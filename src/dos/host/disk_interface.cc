/*
 * Keeps one process-wide pointer to the host disk in use and, in front of it, the router that
 * callers reach through disks(). A DiskInterfaceReplacement swaps that pointer and later puts the
 * old value back, so nested replacements must end in the reverse order of their making. The base
 * class's own methods fall back on simpler calls of the same disk or report that they cannot help,
 * so a disk overrides them only where it has more to offer.
 */
#include "dos/host/disk_interface.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "dos/host/disk_router.h"
#include "dos/host/real_disk.h"

namespace dos {

namespace {

/// The host disk in use. The real one, like the router, is never destroyed: descriptors held
/// in statics are closed through them at the very end of the process.
DiskInterface*& current_interface() {
  static DiskInterface* current = new RealDiskInterface;
  // Handed out by reference, so that a replacement can assign to the pointer itself.
  return current;
}

}  // namespace

DiskInterface& disks() {
  static DiskInterface* const router = new DiskRouter;
  return *router;
}

DiskInterface& disk_interface() {
  return *current_interface();
}

void DiskInterface::start_sync(int fd) {
  static_cast<void>(fd);
}

void DiskInterface::finish_writeback() {}

int DiskInterface::open_unfinished(const std::string& unfinished, const std::string& final_name) {
  static_cast<void>(final_name);
  // With O_CREAT, O_EXCL fails on any name already there, a dangling link included; the umask
  // narrows 0666.
  return open(unfinished, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

int DiskInterface::open_unnamed_in(int directory_fd, const std::string& directory, mode_t mode,
                                   const std::string& final_name) {
  static_cast<void>(directory_fd);
  return open_unnamed(directory, mode, final_name);
}

int DiskInterface::link_unnamed_in(int fd, int directory_fd, const std::string& name,
                                   const std::string& to) {
  static_cast<void>(directory_fd);
  static_cast<void>(name);
  return link_unnamed(fd, to);
}

std::optional<FileStatus> DiskInterface::status_in(int directory_fd, const std::string& name,
                                                   const std::string& host_path) {
  static_cast<void>(directory_fd);
  static_cast<void>(name);
  return status(host_path, Links::not_followed);
}

ssize_t DiskInterface::copy_range(int from_fd, int to_fd, std::size_t size) {
  static_cast<void>(from_fd);
  static_cast<void>(to_fd);
  static_cast<void>(size);
  errno = EXDEV;
  return -1;
}

std::uint64_t DiskInterface::room_for_bytes(int fd, std::uint64_t wanted) {
  static_cast<void>(fd);
  return wanted;
}

std::optional<DiskRoom> DiskInterface::free_room(const std::string& root) {
  return DiskRoom{free_bytes(root).value_or(0), 512};
}

DiskInterfaceReplacement::DiskInterfaceReplacement(DiskInterface& replacement)
    : previous_(current_interface()) {
  // previous_ was saved before this overwrites it. The replacement is not owned, so it must
  // outlive this object.
  current_interface() = &replacement;
}

DiskInterfaceReplacement::~DiskInterfaceReplacement() {
  current_interface() = previous_;
}

std::size_t write_fully(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t result = disks().write(fd, bytes.data() + written, bytes.size() - written);
    if (result < 0 && errno == EINTR) {
      continue;
    }
    // A result of 0 also ends the loop, which could otherwise spin without progress. After a short
    // write the loop goes on: of 10 bytes with 4 taken, the next call offers 6 from index 4.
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

bool FileStatus::is_block_device() const {
  return S_ISBLK(mode);
}

}  // namespace dos
