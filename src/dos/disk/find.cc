#include "dos/disk/find.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "dos/disk/drives.h"
#include "dos/disk/paths.h"
#include "dos/host/disk_interface.h"
#include "dos/host/entry_attributes.h"
#include "dos/host/host_dates.h"
#include "dos/host/host_errors.h"
#include "dos/host/host_names.h"
#include "dos/host/owned_fd.h"

namespace dos {

namespace {

struct NameParts {
  std::string_view base;
  std::string_view extension;
};

NameParts split_at_last_dot(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    return NameParts{name, {}};
  }
  return NameParts{name.substr(0, dot), name.substr(dot + 1)};
}

/// One part of a name against the same part of a pattern.
bool part_matches(std::string_view pattern, std::string_view part) {
  std::size_t at = 0;
  for (const char p : pattern) {
    if (p == '*') {
      return true;  // the rest of the part, and what follows '*' in the pattern is ignored
    }
    if (p == '?') {
      if (at < part.size()) {
        ++at;  // one character, or nothing once the part has ended
      }
      continue;
    }
    if (at >= part.size() || upper_case(part[at]) != upper_case(p)) {
      return false;
    }
    ++at;
  }
  return at == part.size();
}

bool has_wildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

/// The entry reported last, and whether its name was a link.
struct LastFound {
  std::string path;
  bool is_link = false;
  bool known = false;  ///< false: none since the last was asked about or forgotten
};

LastFound last_found;
/// The path of the entry being reported; it and last_found's trade their room, entry by entry.
std::string reported_path;

/// Fills the entry fields of `record` for `name` in its directory; false when it cannot be
/// stat'ed (a broken link, or gone since the directory was read).
bool report(FindRecord& record, std::string_view name) {
  assign_joined(reported_path, record.directory, name);
  // The link itself first: of a plain file that one lookup says all.
  std::optional<FileStatus> info = disks().status(reported_path, Links::not_followed);
  if (!info) {
    return false;
  }
  const bool is_link = info->is_link();
  if (is_link && !(info = disks().status(reported_path, Links::follow))) {
    return false;
  }
  std::swap(last_found.path, reported_path);
  last_found.is_link = is_link;
  last_found.known = true;
  const PackedStamp stamp = packed_stamp_of(static_cast<std::time_t>(info->modified_seconds));
  record.attribute = attribute_of_entry(info->mode, name);
  record.time = stamp.time;
  record.date = stamp.date;
  record.size = 0;
  if (info->is_regular()) {
    // A size beyond 32 bits is shown as the largest one rather than wrapped to a small one.
    constexpr auto max_size = std::numeric_limits<std::uint32_t>::max();
    const std::uint64_t size = info->size;
    record.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, max_size));
  }
  record.name = name;
  return true;
}

void add_match(FindRecord& record, std::string_view name) {
  record.matches.push_back(static_cast<std::uint32_t>(record.matched_names.size()));
  record.matched_names.append(name);
  record.matched_names.push_back('\0');
}

std::string_view match_at(const FindRecord& record, std::size_t index) {
  return std::string_view(record.matched_names.c_str() + record.matches[index]);
}

Status report_next(FindRecord& record) {
  while (record.next < record.matches.size()) {
    if (report(record, match_at(record, record.next++))) {
      return 0;
    }
  }
  return error::no_more_files;
}

std::string search_directory(const std::string& host_directory) {
  if (host_directory.empty()) {
    return ".";
  }
  std::string directory = host_directory;
  while (directory.size() > 1 && directory.back() == '/') {
    directory.pop_back();
  }
  return directory;
}

/// The DOS error of a directory that could not be opened to be searched.
Status error_of_unopened(FindRecord& record, int failure) {
  if (failure != ENOENT && failure != ENOTDIR) {
    record.unreadable = std::strerror(failure);
  }
  if (failure == EMFILE || failure == ENFILE)
    return error::too_many_open_files;
  return failure == EACCES ? error::access_denied : error::path_not_found;
}

Status scan_directory(FindRecord& record, std::string_view pattern) {
  OwnedFd directory(disks().open(record.directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!directory.valid()) {
    return error_of_unopened(record, errno);
  }
  const int read = disks().read_directory(directory.get(), [&](std::string_view name) {
    if (wildcard_match(pattern, name)) {
      add_match(record, name);
    }
  });
  const int failure = read == 0 ? 0 : errno;
  directory.close();
  // Part of a directory is not the directory: nothing is reported from it.
  if (failure != 0) {
    record.unreadable = std::strerror(failure);
    record.matched_names.clear();
    record.matches.clear();
    return error::path_not_found;
  }
  // Packed, a disk of thousands of names costs their bytes, not a string each. Each name ends
  // with its zero byte, so two compare as strings without their lengths being counted first.
  const char* const names = record.matched_names.c_str();
  std::sort(
      record.matches.begin(), record.matches.end(),
      [names](std::uint32_t a, std::uint32_t b) { return std::strcmp(names + a, names + b) < 0; });
  return report_next(record).ok() ? Status{} : Status{error::file_not_found};
}

Status look_up_directly(FindRecord& record, std::string_view name) {
  add_match(record, name);
  record.next = 1;
  if (report(record, match_at(record, 0))) {
    return 0;
  }
  const int failure = errno;
  return dos_error_of(failure, joined(record.directory, name));
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  const NameParts pattern_parts = split_at_last_dot(pattern);
  const NameParts name_parts = split_at_last_dot(name);
  return part_matches(pattern_parts.base, name_parts.base) &&
         part_matches(pattern_parts.extension, name_parts.extension);
}

Status find_first(std::string_view path, FindRecord& record) {
  const std::string_view text = up_to_nul(path);
  record.directory.clear();
  record.matched_names.clear();
  record.matches.clear();
  record.next = 0;
  record.unreadable.clear();

  const std::size_t name_start = last_component_start(text);
  const std::string_view name = text.substr(name_start);
  const std::optional<std::string> directory = host_path(text.substr(0, name_start));
  if (!directory) {
    return error::invalid_drive;
  }
  if (name.empty()) {
    return error::file_not_found;
  }
  record.directory = search_directory(*directory);
  // A plain name is looked up at once: the check after a copy must not read a whole disk.
  return has_wildcard(name) ? scan_directory(record, name) : look_up_directly(record, name);
}

Status find_next(FindRecord& record) {
  return report_next(record);
}

std::optional<FindRecord> find_entry(std::string_view path) {
  FindRecord record;
  if (!find_first(path, record).ok()) {
    return std::nullopt;
  }
  return record;
}

std::optional<bool> last_found_is_link(std::string_view host_path) {
  if (!last_found.known || last_found.path != host_path) {
    return std::nullopt;
  }
  last_found.known = false;
  return last_found.is_link;
}

void forget_last_found() {
  last_found.known = false;
}

}  // namespace dos
