#include "dos/disk/written_media.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include "dos/disk/drives.h"
#include "dos/disk/host_files.h"

namespace dos {

namespace {

/// A descriptor on a medium written since the last sync, held from its first change.
struct WrittenMedium {
  std::string directory;
  dev_t device = 0;
  OwnedFd fd;
};

std::vector<WrittenMedium> written_media;
std::set<std::string> noted_directories;
/// Directories noted that could not be opened then: they are opened again to be synced.
std::vector<std::string> unopened_directories;
#ifndef __linux__
std::set<std::string> written_files;
#endif

/// The drive whose disk holds `directory`, or the directory itself.
std::string drive_of(const std::string& directory) {
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (lies_on_drive(directory, letter))
      return std::string(1, letter) + ":";
  return directory;
}

bool synced(int fd) {
#ifdef __linux__
  // One call puts the whole filesystem of the directory on its medium, and reports any
  // write-back error on it since the descriptor was opened.
  return syncfs(fd) == 0;
#else
  return fsync(fd) == 0;
#endif
}

void sync_into(std::optional<SyncFailure>& failure, int fd, const std::string& where) {
  if (synced(fd) || failure)
    return;
  const std::string reason = std::strerror(errno);
  failure = SyncFailure{drive_of(where), reason};
}

void sync_path(std::optional<SyncFailure>& failure, const std::string& path) {
  OwnedFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    const std::string reason = std::strerror(errno);
    if (!failure)
      failure = SyncFailure{drive_of(path), reason};
    return;
  }
  sync_into(failure, fd.get(), path);
}

}  // namespace

void note_written(const std::string& host_path) {
#ifndef __linux__
  written_files.insert(host_path);
#endif
  const std::string directory = parent_directory(host_path);
  if (!noted_directories.insert(directory).second)
    return;
  OwnedFd fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat info {};
  if (!fd.valid() || fstat(fd.get(), &info) != 0) {
    unopened_directories.push_back(directory);
    return;
  }
#ifdef __linux__
  for (const WrittenMedium& medium : written_media)
    if (medium.device == info.st_dev)
      return;
#endif
  written_media.push_back({directory, info.st_dev, std::move(fd)});
}

std::optional<SyncFailure> sync_written_drives() {
  std::optional<SyncFailure> failure;
#ifndef __linux__
  for (const std::string& file : written_files)
    sync_path(failure, file);
  written_files.clear();
#endif
  for (const WrittenMedium& medium : written_media)
    sync_into(failure, medium.fd.get(), medium.directory);
  for (const std::string& directory : unopened_directories)
    sync_path(failure, directory);
  written_media.clear();
  noted_directories.clear();
  unopened_directories.clear();
  return failure;
}

std::string sync_failure_report(const SyncFailure& failure) {
  return "what was written on " + failure.where + " cannot be put on its medium: " + failure.reason;
}

}  // namespace dos
