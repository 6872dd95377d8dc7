#include "dos/host/written_media.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host/disk_interface.h"
#include "dos/host/drive_mapping.h"
#include "dos/host/host_names.h"
#include "dos/host/owned_fd.h"

namespace dos {

namespace {

/// A descriptor on a medium written since the last sync, held from its first change.
struct WrittenMedium {
  std::string directory;
  std::uint64_t device = 0;
  OwnedFd fd;
};

/// The media written since the last sync, with what is needed to sync each: kept from one sync
/// to the next (the one before every key wait and the end).
std::vector<WrittenMedium> written_media;
/// Each directory noted, with the descriptor its medium is synced through (-1: none yet).
std::map<std::string, int, std::less<>> noted_directories;
/// The directory noted last: copies are made by the thousand into one directory.
std::string last_noted_directory;
int last_noted_medium = -1;

/// Changes between two syncs started early, while the run goes on: about a thousand copies. A
/// sync that finds twenty thousand new files waiting takes a third as long again as their making;
/// started as they are made, most of it goes on beside the copying.
constexpr int changes_between_early_syncs = 2000;
int changes_since_sync = 0;
/// Directories noted that could not be opened then: they are opened again to be synced.
std::vector<std::string> unopened_directories;
#ifndef __linux__
std::set<std::string> written_files;
#endif

/// The drive whose disk holds `directory`, or the directory itself.
std::string drive_of(const std::string& directory) {
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (lies_on_mapped_drive(directory, letter))
      return std::string(1, letter) + ":";
  return directory;
}

bool synced(int fd) {
  // One call puts the whole filesystem of the directory on its medium, and reports any
  // write-back error on it since the descriptor was opened.
  return disks().sync(fd, true) == 0;
}

void sync_into(std::optional<SyncFailure>& failure, int fd, const std::string& where) {
  if (synced(fd) || failure)
    return;
  const std::string reason = std::strerror(errno);
  failure = SyncFailure{drive_of(where), reason};
}

void sync_path(std::optional<SyncFailure>& failure, const std::string& path) {
  OwnedFd fd(disks().open(path, O_RDONLY | O_CLOEXEC, 0));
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
  note_written(host_path, parent_of(host_path));
}

namespace {

/// The descriptor the medium of `directory`, newly noted, is synced through; -1 for none.
int note_medium_of(const std::string& directory) {
  OwnedFd fd(disks().open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  const std::optional<FileStatus> info = fd.valid() ? disks().status_of(fd.get()) : std::nullopt;
  if (!info) {
    unopened_directories.push_back(directory);
    return -1;
  }
#ifdef __linux__
  for (const WrittenMedium& medium : written_media)
    if (medium.device == info->device)
      return medium.fd.get();
#endif
  written_media.push_back({directory, info->device, std::move(fd)});
  return written_media.back().fd.get();
}

void note_directory(std::string_view directory_name) {
  last_noted_directory.assign(directory_name);
  const auto noted = noted_directories.find(directory_name);
  if (noted != noted_directories.end()) {
    last_noted_medium = noted->second;
    return;
  }
  last_noted_medium = note_medium_of(last_noted_directory);
  noted_directories.emplace(last_noted_directory, last_noted_medium);
}

}  // namespace

void note_written([[maybe_unused]] const std::string& host_path, std::string_view directory_name) {
#ifndef __linux__
  written_files.insert(host_path);
#endif
  if (directory_name != last_noted_directory)
    note_directory(directory_name);
  if (++changes_since_sync % changes_between_early_syncs == 0 && last_noted_medium >= 0)
    disks().start_sync(last_noted_medium);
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
  last_noted_directory.clear();
  last_noted_medium = -1;
  changes_since_sync = 0;
  unopened_directories.clear();
  return failure;
}

std::string sync_failure_report(const SyncFailure& failure) {
  return "what was written on " + failure.where + " cannot be put on its medium: " + failure.reason;
}

}  // namespace dos
