#include "dos/disk/directories.h"

#include <fcntl.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "dos/disk/paths.h"
#include "dos/host/disk_interface.h"
#include "dos/host/drive_mapping.h"
#include "dos/host/owned_fd.h"
#include "dos/host/written_media.h"

namespace dos {

namespace {

Status error_of_mkdir(int failure) {
  switch (failure) {
    case EROFS:
      return error::write_protect;
    case ENOSPC:
    case EDQUOT:
      return error::disk_full;
    case EACCES:
    case EPERM:
      return error::access_denied;
    default:
      return error::path_not_found;
  }
}

bool is_directory(const std::string& host) {
  const std::optional<FileStatus> info = disks().status(host, Links::follow);
  return info && info->is_directory();
}

}  // namespace

Status make_directories(std::string_view dos_path) {
  dos_path = up_to_nul(dos_path);
  std::string host;
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    const std::optional<std::string> root = drive_root(dos_path[0]);
    if (!root)
      return error::invalid_drive;
    host = *root;
    dos_path.remove_prefix(2);
  } else {
    host = ".";
  }
  // A directory held open while the walk goes down through it.
  OwnedFd directory(disks().open(host, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!directory.valid())
    return error::invalid_drive;
  for (const std::string_view part : names_below_root(dos_path)) {
    const std::string name(part);
    host += '/';
    host += name;
    // A floppy's full root takes no new directory, as it takes no new file: ENOSPC.
    if (disks().make_directory(directory.get(), name, 0777) == 0) {
      note_written(host);
    } else if (errno != EEXIST) {
      return error_of_mkdir(errno);
    }
    // What holds the name must be a directory itself: a link is never gone through.
    OwnedFd below(
        disks().open_at(directory.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!below.valid())
      return errno == ENOTDIR || errno == ELOOP ? error::file_exists : error::path_not_found;
    directory = std::move(below);
  }
  return 0;
}

Status make_host_directories(std::string_view path) {
  const std::optional<std::string> host = mapped_host_path(path);
  if (!host)
    return error::invalid_drive;
  if (host->empty())
    return error::path_not_found;
  // Each prefix that ends a name, from the top down; one already there is passed by.
  for (std::size_t end = host->find('/', 1);; end = host->find('/', end + 1)) {
    const std::string prefix = host->substr(0, end);
    if (!prefix.empty() && !is_directory(prefix)) {
      if (disks().make_directory(AT_FDCWD, prefix, 0777) == 0)
        note_written(prefix);
      else if (!(errno == EEXIST && is_directory(prefix)))
        return errno == EEXIST ? Status{error::file_exists} : error_of_mkdir(errno);
    }
    if (end == std::string::npos)
      return 0;
  }
}

bool entry_exists(std::string_view path) {
  const std::optional<std::string> host = mapped_host_path(path);
  return host && disks().status(*host, Links::not_followed).has_value();
}

}  // namespace dos
