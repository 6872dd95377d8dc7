/*
 * Closes a held descriptor through disks(), at the latest on destruction, and lets a move hand it
 * to another owner.
 */
#include "dos/host/owned_fd.h"

#include "dos/host/disk_interface.h"

namespace dos {

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  if (this != &other) {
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
  const int result = disks().close(fd_);
  // Forgotten even after a failed close, so the number is never closed twice.
  fd_ = -1;
  return result == 0;
}

}  // namespace dos
