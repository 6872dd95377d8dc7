#include "dos/host/file_byte_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dos {

namespace {

// The size of a regular file or a block device open at `fd`; nothing for anything else.
bool size_of(int fd, std::uint64_t& size) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISBLK(info.st_mode))) {
    return false;
  }
  off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0) {
    return false;
  }
  size = static_cast<std::uint64_t>(end);
  return true;
}

}  // namespace

std::unique_ptr<FileByteStore> FileByteStore::open(const std::string& host_path) {
  // Opened without waiting, so a FIFO put in place of an image cannot block the run.
  bool writable = true;
  int fd = ::open(host_path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    writable = false;
    fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  }
  if (fd < 0) {
    return nullptr;
  }
  std::uint64_t size = 0;
  if (!size_of(fd, size)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileByteStore>(new FileByteStore(fd, size, writable));
}

std::unique_ptr<FileByteStore> FileByteStore::create(const std::string& host_path,
                                                     std::uint64_t size) {
  int fd = ::open(host_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    return nullptr;
  }
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    ::close(fd);
    unlink(host_path.c_str());
    return nullptr;
  }
  return std::unique_ptr<FileByteStore>(new FileByteStore(fd, size, true));
}

FileByteStore::FileByteStore(int fd, std::uint64_t size, bool writable)
    : fd_(fd), size_(size), writable_(writable) {}

FileByteStore::~FileByteStore() {
  ::close(fd_);
}

bool FileByteStore::read(std::uint64_t offset, std::span<std::uint8_t> into) {
  if (!inside(offset, into.size())) {
    return false;
  }
  std::size_t done = 0;
  while (done < into.size()) {
    ssize_t got =
        pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool FileByteStore::write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (!writable_ || !inside(offset, bytes.size())) {
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put =
        pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

void FileByteStore::start_writeback() {
#if defined(SYNC_FILE_RANGE_WRITE)
  if (writable_)
    sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool FileByteStore::sync() {
  // The image's bytes and what finds them (its blocks, its size); the host's times of the image
  // file are nothing the filesystem inside needs, and syncing them costs a journal commit.
  return !writable_ || fdatasync(fd_) == 0;
}

}  // namespace dos
