#include "dos/host/drive_mapping.h"

#include <array>
#include <cerrno>
#include <map>
#include <set>
#include <span>
#include <vector>

#include "dos/disk/find.h"
#include "dos/disk/media_settings.h"
#include "dos/disk/paths.h"
#include "dos/host/disk_interface.h"
#include "dos/host/drive_settings.h"
#include "dos/host/fat_disk.h"
#include "dos/host/host_names.h"
#include "dos/host/image_drive.h"
#include "dos/host/numbered_drives.h"
#include "dos/host/simulated_disk.h"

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
  std::map<std::string, std::optional<std::string>, std::less<>> real_directories;
  /// The disk behind the drive when it is not the host's own; kept across key waits while the
  /// drive stays of its kind, so that files open on it keep their accounting.
  std::shared_ptr<DiskInterface> disk;
  bool simulated = false;
  /// The disk inside the image or device at the root, when that is what the drive is.
  std::shared_ptr<FatDisk> image;
};

/// The drive mapping: every drive's, kept from one key wait to the next.
std::array<Drive, 26> drives;

/// The drives whose disk is not the host's own, in the order of their letters: the only ones
/// disk_holding() looks at, as it is asked several times for every file copied. Noted again
/// whenever a drive is looked up, the one time a drive's root or disk changes.
std::vector<const Drive*> drives_with_disks;

/// The root and the real root of a drive that is not there.
const std::optional<std::string> no_drive_root;
const std::optional<std::string> no_real_root;

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') {
    path.pop_back();
  }
  return path;
}

/// A folder's disk: the host's own, or a simulated medium wrapping it when one is declared.
void choose_folder_disk(Drive& drive, char letter) {
  drive.image.reset();
  if (!simulated_medium(letter)) {
    drive.disk.reset();
    drive.simulated = false;
  } else if (!drive.simulated) {
    drive.disk = std::make_shared<SimulatedDisk>(letter);
    drive.simulated = true;
  }
}

/// A root that is no directory: the disk inside it when it is an image file or a device that
/// holds a FAT filesystem; else the drive is not there. The same image keeps its disk, its medium
/// let go: the image or the floppy in the device may have been swapped while a key was awaited.
Drive& with_image_disk(Drive& drive, std::string root) {
  drive.simulated = false;
  const std::optional<FileStatus> held = disk_interface().status(root, Links::follow);
  if (!held || !(held->is_regular() || held->is_block_device())) {
    drive.disk.reset();
    drive.image.reset();
    return drive;
  }
  if (drive.image && drive.image->image() == root) {
    drive.image->let_medium_go();
  } else {
    drive.image = image_disk(root);
  }
  drive.disk = drive.image;
  // One that holds no filesystem the program reads is not there, as a missing root is; its
  // disk is kept to tell why.
  if (drive.image->geometry()) {
    drive.root = std::move(root);
  }
  return drive;
}

/// Looks drive `index` up anew. A changed variable is another drive altogether (tests change it
/// within one process).
Drive& look_up(std::size_t index) {
  Drive& drive = drives[index];
  const DriveSettings& settings = *drive_settings(static_cast<char>('A' + index));
  const std::string_view variable = settings.root ? std::string_view(*settings.root) : "";
  if (variable != drive.variable) {
    drive = Drive{};
    drive.variable = std::string(variable);
  }
  drive.looked_up = true;
  drive.root.reset();
  drive.checked_directories.clear();
  drive.real_root.reset();
  drive.real_directories.clear();
  if (variable.empty()) {
    return drive;
  }
  std::string root = without_trailing_slashes(numbered_disk_root(index, variable));
  // Asked of the host: the root itself is a host folder, file or device.
  const std::optional<bool> mount_point = disk_interface().mount_point(root);
  if (!mount_point) {
    return with_image_disk(drive, std::move(root));
  }
  if (!drive.found_once) {
    drive.found_once = true;
    drive.was_mount_point = *mount_point;
  } else if (drive.was_mount_point && !*mount_point) {
    return drive;  // the medium was taken out: the bare folder under it is not a disk
  }
  drive.root = std::move(root);
  choose_folder_disk(drive, static_cast<char>('A' + index));
  return drive;
}

void note_drives_with_disks() {
  drives_with_disks.clear();
  for (const Drive& drive : drives) {
    if (drive.disk && drive.root) {
      drives_with_disks.push_back(&drive);
    }
  }
}

/// Drive `index`, looked up unless it was since the last key wait.
Drive& looked_up(std::size_t index) {
  Drive& drive = drives[index];
  if (drive.looked_up) {
    return drive;  // disks are swapped only while a key is awaited
  }
  look_up(index);
  note_drives_with_disks();
  return drive;
}

Drive* drive_of_letter(char letter) {
  const std::optional<std::size_t> index = drive_index(letter);
  return index ? &looked_up(*index) : nullptr;
}

/// `path` made in `host` with every '\\' a '/'.
void assign_with_slashes(std::string& host, std::string_view path) {
  host.assign(path);
  for (char& c : host) {
    if (c == '\\') {
      c = '/';
    }
  }
}

std::string with_slashes(std::string_view path) {
  std::string host;
  assign_with_slashes(host, path);
  return host;
}

/// A DOS path on a drive taken apart: the drive (nothing when it is not there) and the names,
/// held until the next path is taken apart.
struct DrivePath {
  Drive* drive = nullptr;
  std::span<const std::string_view> names;
};

bool names_a_drive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':';
}

DrivePath on_drive(std::string_view dos_path) {
  Drive* drive = drive_of_letter(dos_path[0]);
  if (drive == nullptr || !drive->root) {
    return {};
  }
  // Asked for every file: its names are put in a list kept from call to call.
  static std::vector<std::string_view> names;
  names_below_root(dos_path.substr(2), names);
  return DrivePath{drive, names};
}

/// Makes `host` the start of the host path of `dos_path` on `drive`: the root, with room for the
/// names.
void assign_host_root(std::string& host, const Drive& drive, std::string_view dos_path) {
  host.reserve(drive.root->size() + dos_path.size());
  host = *drive.root;
}

/// `host` joined with `name` in place, as joined() would give it.
void append_name(std::string& host, std::string_view name) {
  if (host.empty() || host.back() != '/') {
    host += '/';
  }
  host += name;
}

/// Checks that `directory`, below the root, is a directory and no link: ok() or the DOS error.
Status check_directory(Drive& drive, const std::string& directory) {
  if (drive.checked_directories.count(directory) != 0) {
    return 0;
  }
  const std::optional<FileStatus> info = disks().status(directory, Links::not_followed);
  if (!info) {
    return errno == ENOENT || errno == ENOTDIR ? error::path_not_found : error::access_denied;
  }
  if (info->is_link()) {
    return error::access_denied;  // never written through: it may lead off the disk
  }
  if (!info->is_directory()) {
    return error::path_not_found;
  }
  drive.checked_directories.insert(directory);
  return 0;
}

/// Whether the real path `path` is `root` or lies below it.
bool at_or_below(std::string_view path, std::string_view root) {
  return path == root || lies_below(path, root);
}

/// The real path of `directory`, kept for the next file there.
const std::optional<std::string>& real_directory(Drive& drive, std::string_view directory) {
  auto found = drive.real_directories.find(directory);
  if (found == drive.real_directories.end()) {
    std::string key(directory);
    std::optional<std::string> real = real_path(key);
    found = drive.real_directories.emplace(std::move(key), std::move(real)).first;
  }
  return found->second;
}

/// Whether the file at `host_path` is `real_root` or lies below it, links followed.
bool file_at_or_below(Drive& drive, std::string_view host_path, std::string_view real_root) {
  std::optional<bool> is_link = last_found_is_link(host_path);
  if (!is_link) {
    const std::optional<FileStatus> info =
        disks().status(std::string(host_path), Links::not_followed);
    is_link = info && info->is_link();
  }
  if (*is_link) {
    const std::optional<std::string> real = real_path(std::string(host_path));
    return real && at_or_below(*real, real_root);
  }
  const std::optional<std::string>& directory = real_directory(drive, parent_of(host_path));
  if (!directory) {
    return false;
  }
  // Asked of every file gathered: the path is joined in a buffer kept from call to call.
  static std::string real_file;
  real_file.assign(*directory);
  append_name(real_file, last_component(host_path));
  return at_or_below(real_file, real_root);
}

/// The real path of the drive's root as resolved now (links followed), kept until the key wait;
/// nothing when the drive is not there.
const std::optional<std::string>& real_root_of(Drive& drive) {
  if (drive.root && !drive.real_root) {
    drive.real_root = real_path(*drive.root);
  }
  return drive.root ? drive.real_root : no_real_root;
}

}  // namespace

const std::optional<std::string>& drive_root(char letter) {
  const Drive* drive = drive_of_letter(letter);
  return drive != nullptr ? drive->root : no_drive_root;
}

std::optional<std::string> mapped_host_path(std::string_view dos_path) {
  std::string host;
  if (!assign_mapped_host_path(host, dos_path)) {
    return std::nullopt;
  }
  return host;
}

bool assign_mapped_host_path(std::string& host, std::string_view dos_path) {
  dos_path = up_to_nul(dos_path);
  if (!names_a_drive(dos_path)) {
    assign_with_slashes(host, dos_path);
    return true;
  }
  const DrivePath path = on_drive(dos_path);
  if (path.drive == nullptr) {
    return false;
  }
  assign_host_root(host, *path.drive, dos_path);
  for (const std::string_view name : path.names) {
    append_name(host, name);
  }
  return true;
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
  std::string host;
  assign_host_root(host, *path.drive, dos_path);
  for (std::size_t i = 0; i < path.names.size(); ++i) {
    if (i > 0) {
      if (const Status status = check_directory(*path.drive, host); !status.ok()) {
        return PathToChange{{}, status};
      }
    }
    append_name(host, path.names[i]);
  }
  return PathToChange{std::move(host)};
}

std::optional<std::string> mapped_real_root(char letter) {
  Drive* drive = drive_of_letter(letter);
  return drive != nullptr ? real_root_of(*drive) : std::nullopt;
}

bool lies_on_mapped_drive(std::string_view host_path, char letter) {
  Drive* drive = drive_of_letter(letter);
  const std::optional<std::string>& real_root =
      drive != nullptr ? real_root_of(*drive) : no_real_root;
  if (!real_root) {
    return false;
  }
  return file_at_or_below(*drive, host_path, *real_root);
}

std::shared_ptr<DiskInterface> disk_holding(std::string_view host_path) {
  const Drive* holding = nullptr;
  for (const Drive* drive : drives_with_disks) {
    if (at_or_below(host_path, *drive->root) &&
        (holding == nullptr || drive->root->size() > holding->root->size())) {
      holding = drive;
    }
  }
  return holding != nullptr ? holding->disk : nullptr;
}

std::shared_ptr<FatDisk> image_in_drive(char letter) {
  const Drive* drive = drive_of_letter(letter);
  return drive != nullptr ? drive->image : nullptr;
}

void forget_drive_mapping() {
  forget_drive_settings();
  for (Drive& drive : drives) {
    drive.looked_up = false;
  }
  forget_last_found();
}

}  // namespace dos
