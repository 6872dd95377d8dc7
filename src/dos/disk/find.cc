#include "dos/disk/find.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "dos/disk/drives.h"
#include "dos/disk/host_dates.h"
#include "dos/disk/host_files.h"
#include "dos/disk/paths.h"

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

std::string joined(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') {
    path += '/';
  }
  path += name;
  return path;
}

/// The entry reported last, and whether its name was a link.
struct LastFound {
  std::string path;
  bool is_link = false;
};

std::optional<LastFound> last_found;

/// Fills the entry fields of `record` for `name` in its directory; false when it cannot be
/// stat'ed (a broken link, or gone since the directory was read).
bool report(FindRecord& record, std::string_view name) {
  std::string path = joined(record.directory, name);
  struct stat info {};
  // The link itself first: of a plain file that one lookup says all.
  if (lstat(path.c_str(), &info) != 0) {
    return false;
  }
  const bool is_link = S_ISLNK(info.st_mode);
  if (is_link && stat(path.c_str(), &info) != 0) {
    return false;
  }
  last_found = LastFound{std::move(path), is_link};
  const PackedStamp stamp = packed_stamp_of(info.st_mtime);
  record.attribute = attribute_of_entry(info.st_mode, name);
  record.time = stamp.time;
  record.date = stamp.date;
  record.size = 0;
  if (S_ISREG(info.st_mode)) {
    // A size beyond 32 bits is shown as the largest one rather than wrapped to a small one.
    constexpr auto max_size = std::numeric_limits<std::uint32_t>::max();
    const auto size = static_cast<std::uint64_t>(info.st_size);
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

Status scan_directory(FindRecord& record, std::string_view pattern) {
  DIR* directory = opendir(record.directory.c_str());
  if (directory == nullptr) {
    const int failure = errno;
    if (failure != ENOENT && failure != ENOTDIR) {
      record.unreadable = std::strerror(failure);
    }
    if (failure == EMFILE || failure == ENFILE)
      return error::too_many_open_files;
    return failure == EACCES ? error::access_denied : error::path_not_found;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(directory);
    if (entry == nullptr) {
      break;
    }
    if (wildcard_match(pattern, entry->d_name)) {
      add_match(record, entry->d_name);
    }
  }
  const int failure = errno;
  closedir(directory);
  // Part of a directory is not the directory: nothing is reported from it.
  if (failure != 0) {
    record.unreadable = std::strerror(failure);
    record.matched_names.clear();
    record.matches.clear();
    return error::path_not_found;
  }
  // Packed, a disk of thousands of names costs their bytes, not a string each.
  std::sort(record.matches.begin(), record.matches.end(),
            [&record](std::uint32_t a, std::uint32_t b) {
              return std::string_view(record.matched_names.c_str() + a) <
                     std::string_view(record.matched_names.c_str() + b);
            });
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
  const std::string_view text = path.substr(0, path.find('\0'));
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

std::optional<bool> last_found_is_link(const std::string& host_path) {
  if (!last_found || last_found->path != host_path) {
    return std::nullopt;
  }
  const bool is_link = last_found->is_link;
  last_found.reset();
  return is_link;
}

void forget_last_found() {
  last_found.reset();
}

}  // namespace dos
