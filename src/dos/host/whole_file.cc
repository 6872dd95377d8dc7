#include "dos/host/whole_file.h"

#include <fcntl.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

#include "dos/disk/files.h"
#include "dos/disk/source_file.h"
#include "dos/host/disk_interface.h"
#include "dos/host/host_errors.h"
#include "dos/host/host_names.h"
#include "dos/host/written_media.h"
#include "dos/interruption.h"

namespace dos {

namespace {

/// Whether a file of `mode` may be replaced by a finished one: a file or a link (replaced, never
/// followed); never a directory, a FIFO or a device.
bool may_replace(const FileStatus& held) {
  return held.is_regular() || held.is_link();
}

/// Whether the name looked at is free or holds what a finished file may replace; errno set
/// when not.
bool name_may_be_taken(const NameLook& look, WholeFile::Taking taking) {
  const std::optional<FileStatus>& held = look.held;
  if (!held) {
    errno = look.failure;
    return errno == ENOENT;
  }
  // With the destination a source's own directory, the file would take that source's place.
  if (held->is_regular() && is_open_source(held->device, held->inode)) {
    errno = EACCES;
    return false;
  }
  if (taking == WholeFile::Taking::never_replacing) {
    errno = EEXIST;
    return false;
  }
  if (may_replace(*held))
    return true;
  errno = held->is_directory() ? EISDIR : EACCES;
  return false;
}

/// Whether a failed unnamed open says only that the filesystem cannot make unnamed files (FAT,
/// older kernels): the file is then written under an unfinished name instead.
bool unnamed_files_unsupported(int errno_value) {
  return errno_value == EOPNOTSUPP || errno_value == EISDIR || errno_value == EINVAL ||
         errno_value == ENOSYS;
}

/// The most unfinished names tried in one directory before the file is refused.
constexpr int unfinished_names_tried = 100;

/// Makes the unfinished file of `host_path` under the first unfinished name that no file holds:
/// a file is made there, nothing already there is ever opened, let alone removed. The
/// descriptor and the name, or -1 with errno set.
int open_unfinished(const std::string& host_path, std::string& unfinished) {
  const std::string directory = parent_directory(host_path);
  for (int nth = 1; nth <= unfinished_names_tried; ++nth) {
    unfinished = joined(directory, numbered_unfinished_file_name(nth));
    const int fd = disks().open_unfinished(unfinished, host_path);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

/// Links the unnamed file `fd` under the first free unfinished name in `directory`; the name,
/// or nothing with errno set.
std::optional<std::string> link_under_unfinished_name(int fd, const std::string& directory) {
  for (int nth = 1; nth <= unfinished_names_tried; ++nth) {
    std::string unfinished = joined(directory, numbered_unfinished_file_name(nth));
    if (disks().link_unnamed(fd, unfinished) == 0)
      return unfinished;
    if (errno != EEXIST)
      return std::nullopt;
  }
  return std::nullopt;
}

/// Gives the whole unnamed file `fd` the name `path` in place of the older file there: linked
/// under a free unfinished name, then renamed over it in one step.
bool replace_with_unnamed(int fd, const std::string& path) {
  const std::optional<std::string> linked = link_under_unfinished_name(fd, parent_directory(path));
  if (!linked)
    return false;
  // For the moment it has that name it is this run's own, removed if the run is interrupted.
  note_target_being_written(*linked);
  const bool renamed = disks().rename_replacing(*linked, path) == 0;
  const int failure = errno;
  if (!renamed)
    disks().remove(*linked);
  note_target_being_written("");
  errno = failure;
  return renamed;
}

}  // namespace

WholeFile::WholeFile(WholeFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      unnamed_(other.unnamed_),
      taking_(other.taking_),
      directory_fd_(other.directory_fd_),
      directory_(std::exchange(other.directory_, {})),
      path_(std::exchange(other.path_, {})),
      unfinished_(std::exchange(other.unfinished_, {})) {}

WholeFile& WholeFile::operator=(WholeFile&& other) noexcept {
  if (this != &other) {
    discard();
    fd_ = std::move(other.fd_);
    unnamed_ = other.unnamed_;
    taking_ = other.taking_;
    directory_fd_ = other.directory_fd_;
    directory_ = std::exchange(other.directory_, {});
    path_ = std::exchange(other.path_, {});
    unfinished_ = std::exchange(other.unfinished_, {});
  }
  return *this;
}

WholeFile::~WholeFile() {
  discard();
}

NameLook look_at_name(const std::string& host_path, int directory_fd) {
  const std::string name(last_component(host_path));
  NameLook look{disks().status_in(directory_fd, name, host_path), 0};
  if (!look.held)
    look.failure = errno;
  return look;
}

Status WholeFile::create(const std::string& host_path, Taking taking) {
  return create(host_path, taking, look_at_name(host_path), -1);
}

Status WholeFile::create(const std::string& host_path, Taking taking, const NameLook& looked,
                         int directory_fd) {
  discard();
  if (!name_may_be_taken(looked, taking))
    return error_of_failed_creation(errno, host_path);
  directory_.assign(parent_of(host_path));
  // Where the filesystem can, the file has no name until it is whole: nothing partial is ever
  // seen, and nothing is left to remove after any way out of the run. The disk is told the
  // name it will take: a directory with no entry left for that name refuses it (ENOSPC).
  OwnedFd fd(disks().open_unnamed_in(directory_fd, directory_, 0666, host_path));
  const bool unnamed = fd.valid();
  if (!unnamed && !unnamed_files_unsupported(errno))
    return error_of_failed_creation(errno, host_path);
  if (unnamed) {
    assign_joined(unfinished_, directory_, unfinished_file_name);
  } else {
    fd = OwnedFd(open_unfinished(host_path, unfinished_));
    if (!fd.valid()) {
      unfinished_.clear();  // nothing of this run's is there to remove
      return error_of_failed_creation(errno, host_path);
    }
    // Noted once made, so that an interruption removes this run's own file and nothing else.
    note_target_being_written(unfinished_);
  }
  note_written(unfinished_, directory_);
  fd_ = std::move(fd);
  unnamed_ = unnamed;
  taking_ = taking;
  directory_fd_ = directory_fd;
  path_ = host_path;
  return {};
}

Status WholeFile::finish() {
  if (!fd_.valid())
    return error::invalid_handle;
  if (!give_name()) {
    const Status failure = error_of_failed_creation(errno, path_);
    discard();
    return failure;
  }
  note_target_being_written("");
  note_written(path_, directory_);
  path_.clear();
  unfinished_.clear();
  return {};
}

bool WholeFile::give_name() {
  // Taken first as a new name: only when that name is found held (EEXIST) is it looked at.
  if (take_new_name())
    return true;
  if (errno != EEXIST)
    return false;
  const std::optional<FileStatus> held = disks().status(path_, Links::not_followed);
  if (!held)
    return take_new_name();
  if (taking_ == Taking::never_replacing) {
    errno = EEXIST;
    return false;
  }
  if (!may_replace(*held)) {
    errno = held->is_directory() ? EISDIR : EACCES;
    return false;
  }
  return replace_older();
}

bool WholeFile::take_new_name() {
  if (!unnamed_)
    return fd_.close() && disks().rename(unfinished_, path_) == 0;
  return disks().link_unnamed_in(fd_.get(), directory_fd_, std::string(last_component(path_)),
                                 path_) == 0 &&
         closed_whole();
}

bool WholeFile::replace_older() {
  if (!unnamed_)
    return fd_.close() && disks().rename_replacing(unfinished_, path_) == 0;
  // A name cannot be linked over an older file: that one is replaced by a rename.
  return replace_with_unnamed(fd_.get(), path_) && closed_whole();
}

bool WholeFile::closed_whole() {
  if (fd_.close())
    return true;
  // The file did not reach its medium whole: its name goes again.
  const int failure = errno;
  disks().remove(path_);
  disks().finish_writeback();
  errno = failure;
  return false;
}

void WholeFile::discard() {
  if (unfinished_.empty())
    return;
  fd_.close();
  // An unnamed file goes with its descriptor; a named one is this run's own.
  if (!unnamed_)
    disks().remove(unfinished_);
  // Its room comes back once no writing back holds it any more: the next measure counts it.
  disks().finish_writeback();
  note_target_being_written("");
  path_.clear();
  unfinished_.clear();
}

}  // namespace dos
