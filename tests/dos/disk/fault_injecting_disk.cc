/*
 * Puts a layer over the real disk that can make chosen calls fail. A call that has a kind goes
 * through meet, which logs it with its paths and matches it against the faults asked for; it then
 * either fails with the fault's errno or is handed to the real disk. Descriptors opened here are
 * recorded with their paths, so that later reads, writes and syncs on them can be matched by path
 * too, until close drops the record.
 */
#include "dos/disk/fault_injecting_disk.h"

#include <cerrno>

namespace disk_test {

namespace {

bool on_path(const std::vector<std::string>& paths, std::string_view part) {
  for (const std::string& path : paths) {
    if (path.find(part) != std::string::npos)
      return true;
  }
  return false;
}

}  // namespace

// in_use_ is built before faults_, calls_ and open_files_, so no disk call may reach this object
// until its constructor has finished.
FaultInjectingDisk::FaultInjectingDisk() : in_use_(*this) {}

void FaultInjectingDisk::fail(Call call, int nth, int error, std::string_view path_part) {
  faults_.push_back(Fault{call, nth, error, std::string(path_part)});
}

int FaultInjectingDisk::count(Call call, std::string_view path_part) const {
  int made = 0;
  for (const auto& [kind, paths] : calls_) {
    // A rename has two paths but is one log entry, so it counts once even when both match.
    if (kind == call && on_path(paths, path_part))
      ++made;
  }
  return made;
}

int FaultInjectingDisk::meet(Call call, const std::vector<std::string>& paths) {
  // Logged before the faults are looked at, so that count includes the calls that fail.
  calls_.emplace_back(call, paths);
  int error = 0;
  for (Fault& fault : faults_) {
    if (fault.call != call || !on_path(paths, fault.path_part))
      continue;
    // Each matching fault advances its own count, even when another has already supplied the
    // error. With faults on the 1st and the 2nd write, the first write brings both to 1 and meets
    // the first; the second write brings the other to 2 and meets it. If two fall due on the same
    // call, the one added first wins and the other is used up without being given.
    if (++fault.seen == fault.nth && error == 0) {
      error = fault.error;
      ++given_;
    }
  }
  return error;
}

std::vector<std::string> FaultInjectingDisk::paths_of(int fd) const {
  const auto found = open_files_.find(fd);
  // in_directory takes the first element of this list, so an unknown descriptor must still give
  // one entry, not an empty list.
  if (found == open_files_.end())
    return {""};
  return {found->second};
}

int FaultInjectingDisk::open(const std::string& host_path, int flags, mode_t mode) {
  if (const int error = meet(Call::open, {host_path}); error != 0) {
    errno = error;
    return -1;
  }
  const int fd = real_.open(host_path, flags, mode);
  if (fd >= 0)
    open_files_[fd] = host_path;
  return fd;
}

int FaultInjectingDisk::open_unnamed(const std::string& directory, mode_t mode,
                                     const std::string& final_name) {
  // Refused ahead of meet, so the attempt is not counted and advances no fault.
  if (!unnamed_allowed_) {
    errno = EOPNOTSUPP;
    return -1;
  }
  if (const int error = meet(Call::open, {directory}); error != 0) {
    errno = error;
    return -1;
  }
  const int fd = real_.open_unnamed(directory, mode, final_name);
  if (fd >= 0)
    open_files_[fd] = directory + "/(unnamed)";
  return fd;
}

int FaultInjectingDisk::link_unnamed(int fd, const std::string& to) {
  if (const int error = meet(Call::link, {to}); error != 0) {
    errno = error;
    return -1;
  }
  // The descriptor keeps its `/(unnamed)` path after the link is made, so later calls on it are
  // still matched by that path and not by `to`.
  return real_.link_unnamed(fd, to);
}

ssize_t FaultInjectingDisk::read(int fd, void* into, std::size_t size) {
  if (const int error = meet(Call::read, paths_of(fd)); error != 0) {
    errno = error;
    return -1;
  }
  return real_.read(fd, into, size);
}

ssize_t FaultInjectingDisk::write(int fd, const void* bytes, std::size_t size) {
  if (const int error = meet(Call::write, paths_of(fd)); error != 0) {
    errno = error;
    return -1;
  }
  return real_.write(fd, bytes, size);
}

int FaultInjectingDisk::close(int fd) {
  const int error = meet(Call::close, paths_of(fd));
  // The path is looked up first and its record dropped before the real close, since the host may
  // give the same number to the next file opened.
  open_files_.erase(fd);
  const int result = real_.close(fd);
  if (error != 0) {
    // Set only after the real close, which may itself change errno.
    errno = error;
    return -1;
  }
  return result;
}

int FaultInjectingDisk::rename(const std::string& from, const std::string& to) {
  if (const int error = meet(Call::rename, {from, to}); error != 0) {
    errno = error;
    return -1;
  }
  // Records of open descriptors are left as they are: a file renamed while open is still matched
  // by the path it was opened with.
  return real_.rename(from, to);
}

int FaultInjectingDisk::rename_replacing(const std::string& from, const std::string& to) {
  if (const int error = meet(Call::rename, {from, to}); error != 0) {
    errno = error;
    return -1;
  }
  return real_.rename_replacing(from, to);
}

int FaultInjectingDisk::remove(const std::string& host_path) {
  if (const int error = meet(Call::remove, {host_path}); error != 0) {
    errno = error;
    return -1;
  }
  return real_.remove(host_path);
}

int FaultInjectingDisk::make_directory(int directory_fd, const std::string& name, mode_t mode) {
  if (const int error = meet(Call::make_directory, {name}); error != 0) {
    errno = error;
    return -1;
  }
  return real_.make_directory(directory_fd, name, mode);
}

std::optional<std::uint64_t> FaultInjectingDisk::free_bytes(const std::string& host_path) {
  if (const int error = meet(Call::free_space, {host_path}); error != 0) {
    errno = error;
    return std::nullopt;
  }
  return real_.free_bytes(host_path);
}

bool FaultInjectingDisk::passes(Call call, const std::vector<std::string>& paths) {
  const int error = meet(call, paths);
  if (error != 0)
    errno = error;
  return error == 0;
}

// Paths build up as directories are opened one inside another: with `/t` open, opening SUB records
// `/t/SUB`, and X inside that is matched as `/t/SUB/X`.
std::string FaultInjectingDisk::in_directory(int directory_fd, const std::string& name) const {
  return paths_of(directory_fd).front() + "/" + name;
}

int FaultInjectingDisk::open_at(int directory_fd, const std::string& name, int flags) {
  const std::string path = in_directory(directory_fd, name);
  if (!passes(Call::open, {path}))
    return -1;
  const int fd = real_.open_at(directory_fd, name, flags);
  if (fd >= 0)
    open_files_[fd] = path;
  return fd;
}

int FaultInjectingDisk::change_mode(const std::string& host_path, unsigned mode) {
  return passes(Call::change_mode, {host_path}) ? real_.change_mode(host_path, mode) : -1;
}

std::optional<dos::FileStatus> FaultInjectingDisk::status(const std::string& host_path,
                                                          dos::Links links) {
  if (!passes(Call::status, {host_path}))
    return std::nullopt;
  return real_.status(host_path, links);
}

std::optional<dos::FileStatus> FaultInjectingDisk::status_of(int fd) {
  if (!passes(Call::status, paths_of(fd)))
    return std::nullopt;
  return real_.status_of(fd);
}

std::optional<dos::FileStatus> FaultInjectingDisk::status_at(int directory_fd,
                                                             const std::string& name) {
  if (!passes(Call::status, {in_directory(directory_fd, name)}))
    return std::nullopt;
  return real_.status_at(directory_fd, name);
}

std::optional<bool> FaultInjectingDisk::mount_point(const std::string& host_path) {
  if (!passes(Call::status, {host_path}))
    return std::nullopt;
  return real_.mount_point(host_path);
}

std::optional<std::string> FaultInjectingDisk::real_path(const std::string& host_path) {
  if (!passes(Call::status, {host_path}))
    return std::nullopt;
  return real_.real_path(host_path);
}

int FaultInjectingDisk::read_directory(int directory_fd,
                                       const std::function<void(std::string_view name)>& each) {
  if (!passes(Call::read_directory, paths_of(directory_fd)))
    return -1;
  return real_.read_directory(directory_fd, each);
}

int FaultInjectingDisk::stamp(int fd, std::int64_t seconds) {
  return passes(Call::stamp, paths_of(fd)) ? real_.stamp(fd, seconds) : -1;
}

void FaultInjectingDisk::start_writeback(int fd, std::uint64_t offset, std::uint64_t count) {
  // Passed on without meet, so it does not show in count and no fault can be put on it.
  real_.start_writeback(fd, offset, count);
}

void FaultInjectingDisk::start_sync(int fd) {
  // The result is dropped because the sync goes ahead regardless. A fault put on early_sync
  // therefore changes nothing here, yet still adds to faults_given.
  meet(Call::early_sync, paths_of(fd));
  real_.start_sync(fd);
}

void FaultInjectingDisk::finish_writeback() {
  real_.finish_writeback();
}

int FaultInjectingDisk::sync_data(int fd) {
  return passes(Call::sync, paths_of(fd)) ? real_.sync_data(fd) : -1;
}

int FaultInjectingDisk::sync(int fd, bool whole_filesystem) {
  // Shares its kind with sync_data, so a fault's `nth` runs over both: after one sync_data on a
  // path, a sync on it is the 2nd call.
  return passes(Call::sync, paths_of(fd)) ? real_.sync(fd, whole_filesystem) : -1;
}

void FaultInjectingDisk::advise_reading(int fd, dos::Reading reading) {
  real_.advise_reading(fd, reading);
}

std::optional<dos::MediumIdentity> FaultInjectingDisk::medium_identity(const std::string& root) {
  // Counts as a status call, together with mount_point, real_path and the status calls proper, so
  // a fault meant for one of them has to allow for the others on matching paths.
  if (!passes(Call::status, {root}))
    return std::nullopt;
  return real_.medium_identity(root);
}

}  // namespace disk_test
