#include "dos/disk/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "dos/disk/find.h"
#include "dos/host/disk_interface.h"
#include "dos/host/drive_mapping.h"
#include "dos/host/entry_attributes.h"
#include "dos/host/host_errors.h"
#include "dos/host/host_names.h"
#include "dos/host/written_media.h"

namespace dos {

namespace {

/// The host path of a DOS path, or the DOS error for a drive that is not there; after examine(),
/// also what the host says of the file, or the DOS error for a file it cannot look up.
struct Resolved {
  std::string host;
  Status status = {};
  FileStatus info;
};

Resolved resolve(std::string_view dos_path) {
  std::optional<std::string> host = mapped_host_path(dos_path);
  if (!host) {
    return Resolved{{}, error::invalid_drive, {}};
  }
  return Resolved{std::move(*host), {}, {}};
}

/// Resolves `dos_path` for a change: no directory on its way below the drive root is a link.
Resolved resolve_to_change(std::string_view dos_path) {
  PathToChange path = host_path_to_change(dos_path);
  return Resolved{std::move(path.host), path.status, {}};
}

/// Looks the file of `resolved` up, following a final symbolic link or not.
Resolved examine(Resolved resolved, bool follow_link) {
  if (!resolved.status.ok()) {
    return resolved;
  }
  const std::optional<FileStatus> info =
      disks().status(resolved.host, follow_link ? Links::follow : Links::not_followed);
  if (info) {
    resolved.info = *info;
  } else {
    resolved.status = dos_error_of(errno, resolved.host);
  }
  return resolved;
}

}  // namespace

std::optional<std::uint16_t> get_attributes(std::string_view path) {
  const Resolved file = examine(resolve(path), true);
  if (!file.status.ok()) {
    return std::nullopt;
  }
  return attribute_of_entry(file.info.mode, last_component(file.host));
}

Status set_attributes(std::string_view path, std::uint16_t attributes) {
  const Resolved file = examine(resolve(path), true);
  if (!file.status.ok()) {
    return file.status;
  }
  const mode_t old_mode = file.info.mode & 07777;
  // Only the owner's write permission carries the read-only bit, so a mode given back after
  // clearing and setting it again is exactly the one it had.
  const mode_t new_mode =
      (attributes & attribute::read_only) != 0 ? old_mode & ~S_IWUSR : old_mode | S_IWUSR;
  if (new_mode != old_mode && disks().change_mode(file.host, new_mode) != 0) {
    return dos_error_of(errno, file.host);
  }
  return 0;
}

Status delete_file(std::string_view path) {
  const Resolved file = examine(resolve_to_change(path), false);
  if (!file.status.ok()) {
    return file.status;
  }
  const mode_t mode = file.info.mode;
  // Checked here: a process running as root could unlink a read-only file, DOS would not.
  if (S_ISDIR(mode) || (S_ISREG(mode) && (mode & S_IWUSR) == 0)) {
    return error::access_denied;
  }
  if (disks().remove(file.host) != 0) {
    return dos_error_of(errno, file.host);
  }
  note_written(file.host);
  return 0;
}

Status rename_file(std::string_view old_path, std::string_view new_path) {
  const Resolved from = resolve_to_change(old_path);
  if (!from.status.ok()) {
    return from.status;
  }
  const Resolved to = resolve_to_change(new_path);
  if (!to.status.ok()) {
    return to.status;
  }
  const std::optional<FileStatus> info = disks().status(from.host, Links::not_followed);
  if (!info) {
    return dos_error_of(errno, from.host);
  }
  if (disks().rename(from.host, to.host) != 0) {
    return dos_error_of(errno, to.host);
  }
  note_written(from.host);
  note_written(to.host);
  return 0;
}

std::string numbered_unfinished_file_name(int nth) {
  if (nth <= 1)
    return std::string(unfinished_file_name);
  const std::string_view name = unfinished_file_name;
  const std::size_t dot = name.find('.');
  return std::string(name.substr(0, dot)) + "-" + std::to_string(nth) +
         std::string(name.substr(dot));
}

namespace {

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && (a[i] | 0x20) != (b[i] | 0x20))
      return false;
  }
  return true;
}

}  // namespace

bool is_unfinished_file_name(std::string_view name) {
  if (same_letters(name, unfinished_file_name))
    return true;
  // "DSPAN-PARTIAL-<n>.$$$"
  const std::string_view whole = unfinished_file_name;
  const std::size_t dot = whole.find('.');
  const std::string_view base = whole.substr(0, dot);
  const std::string_view extension = whole.substr(dot);
  if (name.size() < base.size() + 2 + extension.size() ||
      !same_letters(name.substr(0, base.size()), base) || name[base.size()] != '-' ||
      !same_letters(name.substr(name.size() - extension.size()), extension))
    return false;
  const std::string_view number =
      name.substr(base.size() + 1, name.size() - base.size() - 1 - extension.size());
  return number.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace dos
