#include "dos/disk/directories.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "dos/disk/disk_interface.h"
#include "dos/disk/drives.h"
#include "dos/disk/find.h"
#include "dos/disk/media.h"
#include "dos/disk/written_media.h"

namespace dos {

namespace {

/// The names below the root, with "." dropped and ".." taking back the name before it; at the
/// root ".." stays at the root, as on DOS.
std::vector<std::string> names_below_root(std::string_view path) {
  std::vector<std::string> names;
  while (!path.empty()) {
    const std::size_t end = std::min(path.find_first_of("\\/"), path.size());
    const std::string_view name = path.substr(0, end);
    path.remove_prefix(std::min(end + 1, path.size()));
    if (name.empty() || name == ".")
      continue;
    if (name == "..") {
      if (!names.empty())
        names.pop_back();
      continue;
    }
    names.emplace_back(name);
  }
  return names;
}

/// A directory held open while the walk goes down through it.
class HeldDirectory {
 public:
  explicit HeldDirectory(int fd) : fd_(fd) {}
  ~HeldDirectory() {
    if (fd_ >= 0)
      close(fd_);
  }
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;

  int fd() const { return fd_; }
  void replace(int fd) {
    if (fd_ >= 0)
      close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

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
  struct stat info {};
  return stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

Status make_directories(std::string_view dos_path) {
  dos_path = dos_path.substr(0, dos_path.find('\0'));
  std::string host;
  char letter = '\0';
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    letter = dos_path[0];
    const std::optional<std::string> root = drive_root(dos_path[0]);
    if (!root)
      return error::invalid_drive;
    host = *root;
    dos_path.remove_prefix(2);
  } else {
    host = ".";
  }
  HeldDirectory directory(open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.fd() < 0)
    return error::invalid_drive;
  bool made_any = false;
  for (const std::string& name : names_below_root(dos_path)) {
    host += '/';
    host += name;
    // A floppy's full root takes no new directory, as it takes no new file.
    if (!room_for_entry_on_drive(letter, host))
      return error::disk_full;
    if (disk_interface().make_directory(directory.fd(), name, 0777) == 0) {
      made_any = true;
      note_written(host);
    } else if (errno != EEXIST) {
      return error_of_mkdir(errno);
    }
    // What holds the name must be a directory itself: a link is never gone through.
    const int below =
        openat(directory.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (below < 0)
      return errno == ENOTDIR || errno == ELOOP ? error::file_exists : error::path_not_found;
    directory.replace(below);
  }
  // A new directory takes room on a medium whose free space is worked out from its contents.
  if (made_any)
    forget_measured_media();
  return 0;
}

Status make_host_directories(std::string_view path) {
  const std::optional<std::string> host = host_path(path);
  if (!host)
    return error::invalid_drive;
  if (host->empty())
    return error::path_not_found;
  // Each prefix that ends a name, from the top down; one already there is passed by.
  for (std::size_t end = host->find('/', 1);; end = host->find('/', end + 1)) {
    const std::string prefix = host->substr(0, end);
    if (!prefix.empty() && !is_directory(prefix)) {
      if (disk_interface().make_directory(AT_FDCWD, prefix, 0777) == 0)
        note_written(prefix);
      else if (!(errno == EEXIST && is_directory(prefix)))
        return errno == EEXIST ? Status{error::file_exists} : error_of_mkdir(errno);
    }
    if (end == std::string::npos)
      return 0;
  }
}

bool entry_exists(std::string_view path) {
  const std::optional<std::string> host = host_path(path);
  struct stat info {};
  return host && lstat(host->c_str(), &info) == 0;
}

}  // namespace dos
