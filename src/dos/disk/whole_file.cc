#include "dos/disk/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "dos/disk/disk_interface.h"
#include "dos/disk/files.h"
#include "dos/disk/find.h"
#include "dos/disk/media.h"
#include "dos/disk/source_file.h"
#include "dos/disk/written_media.h"
#include "dos/interruption.h"

namespace dos {

namespace {

/// Whether a file of `mode` may be replaced by a finished one: a file or a link (replaced, never
/// followed); never a directory, a FIFO or a device.
bool may_replace(mode_t mode) {
  return S_ISREG(mode) || S_ISLNK(mode);
}

/// Whether the name `host_path` is free or holds what a finished file may replace; errno set
/// when not.
bool name_may_be_taken(const std::string& host_path, WholeFile::Taking taking) {
  struct stat held {};
  if (lstat(host_path.c_str(), &held) != 0)
    return errno == ENOENT;
  // With the destination a source's own directory, the file would take that source's place.
  if (S_ISREG(held.st_mode) && is_open_source(static_cast<std::uint64_t>(held.st_dev),
                                              static_cast<std::uint64_t>(held.st_ino))) {
    errno = EACCES;
    return false;
  }
  if (taking == WholeFile::Taking::never_replacing) {
    errno = EEXIST;
    return false;
  }
  if (may_replace(held.st_mode))
    return true;
  errno = S_ISDIR(held.st_mode) ? EISDIR : EACCES;
  return false;
}

/// Removes what an earlier run left under the unfinished name; false, errno set, when it stays.
bool remove_leftover(const std::string& unfinished) {
  struct stat left {};
  if (lstat(unfinished.c_str(), &left) != 0)
    return errno == ENOENT;
  if (disk_interface().remove(unfinished) != 0)
    return false;
  if (S_ISREG(left.st_mode)) {
    note_file_resized(unfinished, static_cast<std::uint64_t>(left.st_size), 0);
    note_entry_removed(unfinished);
  }
  note_written(unfinished);
  return true;
}

/// Makes the unfinished file; O_EXCL: a file is made here, nothing already there is ever
/// opened.
int open_unfinished(const std::string& unfinished) {
  return disk_interface().open(unfinished, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               0666);
}

std::string unfinished_beside(const std::string& host_path) {
  const std::string directory = parent_directory(host_path);
  return (directory == "/" ? "" : directory) + "/" + std::string(unfinished_file_name);
}

}  // namespace

Status error_of_failed_creation(int errno_value, const std::string& host_path) {
  return errno_value == ENOSPC ? error::no_directory_entry : dos_error_of(errno_value, host_path);
}

WholeFile::WholeFile(WholeFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      taking_(other.taking_),
      path_(std::exchange(other.path_, {})),
      unfinished_(std::exchange(other.unfinished_, {})) {}

WholeFile& WholeFile::operator=(WholeFile&& other) noexcept {
  if (this != &other) {
    discard();
    fd_ = std::move(other.fd_);
    taking_ = other.taking_;
    path_ = std::exchange(other.path_, {});
    unfinished_ = std::exchange(other.unfinished_, {});
  }
  return *this;
}

WholeFile::~WholeFile() {
  discard();
}

Status WholeFile::create(const std::string& host_path, Taking taking) {
  discard();
  const std::string unfinished = unfinished_beside(host_path);
  if (!name_may_be_taken(host_path, taking))
    return error_of_failed_creation(errno, host_path);
  // The unfinished file stands for the one it becomes: the entry wanted is that file's. A
  // leftover of an earlier run is rare, so it is looked for only where it is in the way: when
  // it would hold the last entry, or when the unfinished name is found taken.
  bool room = room_for_entry(host_path);
  if (!room) {
    if (!remove_leftover(unfinished))
      return error_of_failed_creation(errno, host_path);
    room = room_for_entry(host_path);
  }
  if (!room)
    return error::no_directory_entry;
  // Noted before the file exists, so an interruption never leaves it behind.
  note_target_being_written(unfinished);
  OwnedFd fd(open_unfinished(unfinished));
  if (!fd.valid() && errno == EEXIST && remove_leftover(unfinished))
    fd = OwnedFd(open_unfinished(unfinished));
  if (!fd.valid()) {
    const Status failure = error_of_failed_creation(errno, host_path);
    note_target_being_written("");
    return failure;
  }
  note_written(unfinished);
  fd_ = std::move(fd);
  taking_ = taking;
  path_ = host_path;
  unfinished_ = unfinished;
  return {};
}

Status WholeFile::finish() {
  if (!fd_.valid())
    return error::invalid_handle;
  struct stat held {};
  const bool older = lstat(path_.c_str(), &held) == 0;
  const bool replacing = taking_ == Taking::replacing;
  if (!fd_.close() || (older && (!replacing || !may_replace(held.st_mode))) ||
      (replacing ? disk_interface().rename_replacing(unfinished_, path_)
                 : disk_interface().rename(unfinished_, path_)) != 0) {
    const Status failure = error_of_failed_creation(errno, path_);
    discard();
    return failure;
  }
  note_target_being_written("");
  if (older && S_ISREG(held.st_mode))
    note_file_resized(path_, static_cast<std::uint64_t>(held.st_size), 0);
  else
    note_entry_added(path_);
  note_written(path_);
  path_.clear();
  unfinished_.clear();
  return {};
}

void WholeFile::discard() {
  if (unfinished_.empty())
    return;
  fd_.close();
  disk_interface().remove(unfinished_);
  note_target_being_written("");
  path_.clear();
  unfinished_.clear();
}

}  // namespace dos
