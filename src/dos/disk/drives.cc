#include "dos/disk/drives.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dos/disk/files.h"
#include "dos/disk/find.h"
#include "dos/disk/host_files.h"
#include "dos/program_end.h"

namespace dos {

namespace {

/// What the run knows of one drive. The mapping itself holds from one key wait to the next; what
/// the run first found at the root holds for the whole run.
struct Drive {
  std::string variable;  ///< the DSPAN_DRIVE_<letter> value all else was found from
  bool looked_up = false;
  std::optional<std::string> root;
  bool found_once = false;
  bool was_mount_point = false;
  /// Directories below the root found to be real directories, no links, since the key wait.
  std::set<std::string> checked_directories;
  std::optional<std::string> real_root;
  std::map<std::string, std::optional<std::string>> real_directories;
};

std::array<Drive, 26> drives;

std::optional<std::size_t> index_of(char letter) {
  if (letter >= 'a' && letter <= 'z') {
    return static_cast<std::size_t>(letter - 'a');
  }
  if (letter >= 'A' && letter <= 'Z') {
    return static_cast<std::size_t>(letter - 'A');
  }
  return std::nullopt;
}

struct RootFound {
  bool directory = false;
  bool mount_point = false;
};

/// A root on another filesystem than its parent: "/" too, which is its own parent.
bool is_mount_point_by_devices(const std::string& root, const struct stat& self) {
  struct stat parent {};
  if (stat((root + "/..").c_str(), &parent) != 0) {
    return false;
  }
  return parent.st_dev != self.st_dev || parent.st_ino == self.st_ino;
}

RootFound examine_root(const std::string& root) {
#if defined(STATX_ATTR_MOUNT_ROOT)
  // One call tells both, where the kernel knows a mount's root.
  struct statx info {};
  if (statx(AT_FDCWD, root.c_str(), 0, STATX_TYPE, &info) == 0 &&
      (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
    return RootFound{S_ISDIR(info.stx_mode), (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0};
  }
#endif
  struct stat self {};
  if (stat(root.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) {
    return RootFound{};
  }
  return RootFound{true, is_mount_point_by_devices(root, self)};
}

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') {
    path.pop_back();
  }
  return path;
}

/// Looks drive `index` up unless it was looked up since the last key wait. A changed variable
/// is another drive altogether (tests change it within one process).
Drive& looked_up(std::size_t index) {
  static const std::array<std::string, 26> variables = [] {
    std::array<std::string, 26> names;
    for (std::size_t i = 0; i < names.size(); ++i) {
      names[i] = std::string("DSPAN_DRIVE_") + static_cast<char>('A' + i);
    }
    return names;
  }();
  const char* value = std::getenv(variables[index].c_str());
  const std::string_view variable = value != nullptr ? value : "";
  Drive& drive = drives[index];
  if (variable != drive.variable) {
    drive = Drive{};
    drive.variable = std::string(variable);
  } else if (drive.looked_up) {
    return drive;  // disks are swapped only while a key is awaited
  }
  drive.looked_up = true;
  drive.root.reset();
  drive.checked_directories.clear();
  drive.real_root.reset();
  drive.real_directories.clear();
  if (variable.empty()) {
    return drive;
  }
  std::string root = without_trailing_slashes(std::string(variable));
  const RootFound found = examine_root(root);
  if (!found.directory) {
    return drive;
  }
  if (!drive.found_once) {
    drive.found_once = true;
    drive.was_mount_point = found.mount_point;
  } else if (drive.was_mount_point && !found.mount_point) {
    return drive;  // the medium was taken out: the bare folder under it is not a disk
  }
  drive.root = std::move(root);
  return drive;
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

/// The names of a path below a drive root: "." is dropped, ".." takes back the name before it
/// and at the root stays there, as on DOS.
std::vector<std::string_view> names_below_root(std::string_view rest) {
  std::vector<std::string_view> names;
  std::size_t at = 0;
  while (at <= rest.size()) {
    std::size_t end = at;
    while (end < rest.size() && !is_separator(rest[end])) {
      ++end;
    }
    const std::string_view name = rest.substr(at, end - at);
    if (name == "..") {
      if (!names.empty()) {
        names.pop_back();
      }
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    at = end + 1;
  }
  return names;
}

std::string joined(const std::string& root, std::string_view name) {
  std::string path = root;
  if (path.back() != '/') {
    path += '/';
  }
  path += name;
  return path;
}

std::string with_slashes(std::string_view path) {
  std::string host(path);
  for (char& c : host) {
    if (c == '\\') {
      c = '/';
    }
  }
  return host;
}

/// A DOS path on a drive taken apart: the drive (nothing when it is not there) and the names.
struct DrivePath {
  Drive* drive = nullptr;
  std::vector<std::string_view> names;
};

std::string_view up_to_nul(std::string_view path) {
  return path.substr(0, path.find('\0'));
}

bool names_a_drive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':';
}

DrivePath on_drive(std::string_view dos_path) {
  const std::optional<std::size_t> index = index_of(dos_path[0]);
  if (!index) {
    return {};
  }
  Drive& drive = looked_up(*index);
  if (!drive.root) {
    return {};
  }
  return DrivePath{&drive, names_below_root(dos_path.substr(2))};
}

/// Checks that `directory`, below the root, is a directory and no link: ok() or the DOS error.
Status check_directory(Drive& drive, const std::string& directory) {
  if (drive.checked_directories.count(directory) != 0) {
    return 0;
  }
  struct stat info {};
  if (lstat(directory.c_str(), &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? error::path_not_found : error::access_denied;
  }
  if (S_ISLNK(info.st_mode)) {
    return error::access_denied;  // never written through: it may lead off the disk
  }
  if (!S_ISDIR(info.st_mode)) {
    return error::path_not_found;
  }
  drive.checked_directories.insert(directory);
  return 0;
}

/// The real path of the file at `host_path`: its directory's is kept for the next file there.
std::optional<std::string> real_path_of_file(Drive& drive, const std::string& host_path) {
  std::optional<bool> is_link = last_found_is_link(host_path);
  if (!is_link) {
    struct stat info {};
    is_link = lstat(host_path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  }
  if (*is_link) {
    return real_path(host_path);
  }
  const std::string directory = parent_directory(host_path);
  auto found = drive.real_directories.find(directory);
  if (found == drive.real_directories.end()) {
    found = drive.real_directories.emplace(directory, real_path(directory)).first;
  }
  if (!found->second) {
    return std::nullopt;
  }
  return joined(*found->second, last_component(host_path));
}

}  // namespace

bool lies_under(std::string_view path, std::string_view root) {
  if (root == "/") {
    return true;
  }
  return path.substr(0, root.size()) == root &&
         (path.size() == root.size() || path[root.size()] == '/');
}

std::optional<std::string> drive_root(char letter) {
  const std::optional<std::size_t> index = index_of(letter);
  if (!index) {
    return std::nullopt;
  }
  return looked_up(*index).root;
}

std::optional<std::string> host_path(std::string_view dos_path) {
  dos_path = up_to_nul(dos_path);
  if (!names_a_drive(dos_path)) {
    return with_slashes(dos_path);
  }
  const DrivePath path = on_drive(dos_path);
  if (path.drive == nullptr) {
    return std::nullopt;
  }
  std::string host = *path.drive->root;
  for (const std::string_view name : path.names) {
    host = joined(host, name);
  }
  return host;
}

PathToChange host_path_to_change(std::string_view dos_path) {
  dos_path = up_to_nul(dos_path);
  if (!names_a_drive(dos_path)) {
    return PathToChange{with_slashes(dos_path)};
  }
  const DrivePath path = on_drive(dos_path);
  if (path.drive == nullptr) {
    return PathToChange{{}, error::invalid_drive};
  }
  std::string host = *path.drive->root;
  for (std::size_t i = 0; i < path.names.size(); ++i) {
    if (i > 0) {
      if (const Status status = check_directory(*path.drive, host); !status.ok()) {
        return PathToChange{{}, status};
      }
    }
    host = joined(host, path.names[i]);
  }
  return PathToChange{std::move(host)};
}

bool lies_on_drive(std::string_view host_path, char letter) {
  const std::optional<std::size_t> index = index_of(letter);
  if (!index) {
    return false;
  }
  Drive& drive = looked_up(*index);
  if (!drive.root) {
    return false;
  }
  if (!drive.real_root) {
    drive.real_root = real_path(*drive.root);
    if (!drive.real_root) {
      return false;
    }
  }
  const std::optional<std::string> real = real_path_of_file(drive, std::string(host_path));
  return real && lies_under(*real, *drive.real_root);
}

void check_drive_named(char letter) {
  const std::optional<std::size_t> index = index_of(letter);
  if (!index) {
    return;
  }
  const char upper = static_cast<char>('A' + *index);
  const std::string variable = std::string("DSPAN_DRIVE_") + upper;
  const char* value = std::getenv(variable.c_str());
  if (value != nullptr && *value != '\0') {
    return;
  }
  end_with_error_report(
      named_report(variable + (value == nullptr ? " is not set" : " is empty") +
                   ": set it to the folder that is drive " + upper +
                   ": (where each disk is mounted, or a link to the disk in the drive), such as " +
                   variable + "=/media/floppy"));
}

bool host_can_name_files_in(std::string_view dos_path) {
  dos_path = up_to_nul(dos_path);
  const std::optional<std::size_t> index =
      names_a_drive(dos_path) ? index_of(dos_path[0]) : std::nullopt;
  if (!index)
    return true;
  const char* variable = std::getenv(("DSPAN_DRIVE_" + std::string(1, 'A' + *index)).c_str());
  std::size_t length = without_trailing_slashes(variable != nullptr ? variable : "").size();
  // A name too long is the medium's to refuse (its filesystem sets the limit), as a disk that
  // cannot take the directory; a path too long is the host's, whatever disk is in the drive.
  for (const std::string_view name : names_below_root(dos_path.substr(2)))
    length += 1 + name.size();
  // PATH_MAX counts the NUL that ends a path.
  return length + 1 + unfinished_file_name.size() < PATH_MAX;
}

std::optional<std::string> real_drive_root(char letter) {
  const std::optional<std::size_t> index = index_of(letter);
  if (!index) {
    return std::nullopt;
  }
  Drive& drive = looked_up(*index);
  if (drive.root && !drive.real_root) {
    drive.real_root = real_path(*drive.root);
  }
  return drive.root ? drive.real_root : std::nullopt;
}

std::optional<std::string> resolved_path(std::string_view path) {
  const std::optional<std::string> host = host_path(path);
  if (!host || host->empty()) {
    return std::nullopt;
  }
  // The names not there yet hold no link: they are taken as they stand.
  std::string existing = *host;
  std::vector<std::string> below;
  std::optional<std::string> real = real_path(existing);
  while (!real) {
    const std::string parent = parent_directory(existing);
    if (parent == existing) {
      return std::nullopt;
    }
    below.emplace_back(last_component(existing));
    existing = parent;
    real = real_path(existing);
  }
  for (auto name = below.rbegin(); name != below.rend(); ++name) {
    if (*name == "..") {
      real = parent_directory(*real);
    } else if (!name->empty() && *name != ".") {
      real = joined(*real, *name);
    }
  }
  return real;
}

void forget_drive_mapping() {
  for (Drive& drive : drives) {
    drive.looked_up = false;
  }
  forget_last_found();
}

}  // namespace dos
