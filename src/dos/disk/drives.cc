#include "dos/disk/drives.h"

#include <limits.h>

#include <vector>

#include "dos/disk/files.h"
#include "dos/disk/paths.h"
#include "dos/host/drive_mapping.h"
#include "dos/host/drive_settings.h"
#include "dos/host/host_names.h"
#include "dos/program_end.h"

namespace dos {

bool lies_under(std::string_view path, std::string_view root) {
  return path == root || lies_below(path, root);
}

std::optional<std::string> host_path(std::string_view dos_path) {
  return mapped_host_path(dos_path);
}

bool lies_on_drive(std::string_view host_path, char letter) {
  return lies_on_mapped_drive(host_path, letter);
}

std::optional<std::string> real_drive_root(char letter) {
  return mapped_real_root(letter);
}

void check_drive_named(char letter) {
  const DriveSettings* settings = drive_settings(letter);
  if (settings == nullptr) {
    return;
  }
  if (settings->root && !settings->root->empty()) {
    return;
  }
  const char upper = upper_case(letter);
  const std::string variable = std::string("DSPAN_DRIVE_") + upper;
  end_with_error_report(
      named_report(variable + (!settings->root ? " is not set" : " is empty") +
                   ": set it to the folder that is drive " + upper +
                   ": (where each disk is mounted, or a link to the disk in the drive), such as " +
                   variable + "=/media/floppy"));
}

bool host_can_name_files_in(std::string_view dos_path) {
  dos_path = up_to_nul(dos_path);
  const DriveSettings* settings =
      dos_path.size() >= 2 && dos_path[1] == ':' ? drive_settings(dos_path[0]) : nullptr;
  if (settings == nullptr)
    return true;
  std::string_view root = settings->root ? std::string_view(*settings->root) : "";
  while (root.size() > 1 && root.back() == '/')
    root.remove_suffix(1);
  std::size_t length = root.size();
  // A name too long is the medium's to refuse (its filesystem sets the limit), as a disk that
  // cannot take the directory; a path too long is the host's, whatever disk is in the drive.
  for (const std::string_view name : names_below_root(dos_path.substr(2)))
    length += 1 + name.size();
  // PATH_MAX counts the NUL that ends a path.
  return length + 1 + unfinished_file_name.size() < PATH_MAX;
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

}  // namespace dos
