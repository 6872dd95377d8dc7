/*
 * Takes DOS paths apart and joins them again as text alone, without looking at any disk. Splitting
 * and joining read their input only up to a NUL, and both kinds of slash count as separators
 * throughout. The other functions find the last component, upper-case names, number drive letters
 * and resolve dot names below a root.
 */
#include "dos/disk/paths.h"

namespace dos {

namespace {

constexpr std::size_t max_part = 255;

std::string cut(std::string_view part) {
  return std::string(part.substr(0, max_part));
}

/// Where the last separator of `path` is; npos when it has none. A scan of its own: a set of
/// two characters would be searched for again at every character.
std::size_t last_separator(std::string_view path) {
  for (std::size_t at = path.size(); at > 0; --at) {
    if (is_separator(path[at - 1]))
      return at - 1;
  }
  return std::string_view::npos;
}

}  // namespace

// The drive comes off first, so the separator search sees only the rest. Only the last dot of the
// name splits it: C:\TEMP\A.B.C gives C:, \TEMP\, A.B and .C.
PathParts split_path(std::string_view path) {
  path = up_to_nul(path);
  PathParts parts;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  const std::size_t separator = last_separator(path);
  const std::size_t name_start = separator == std::string_view::npos ? 0 : separator + 1;
  parts.directory = cut(path.substr(0, name_start));
  const std::string_view name = path.substr(name_start);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    parts.base = cut(name);
  } else {
    parts.base = cut(name.substr(0, dot));
    parts.extension = cut(name.substr(dot));
  }
  return parts;
}

std::string make_path(std::string_view drive, std::string_view directory, std::string_view base,
                      std::string_view extension) {
  drive = up_to_nul(drive);
  directory = up_to_nul(directory);
  base = up_to_nul(base);
  extension = up_to_nul(extension);
  std::string path;
  if (!drive.empty()) {
    // Only the first character counts, so C and C: both give C: here.
    path += drive[0];
    path += ':';
  }
  if (!directory.empty()) {
    path += directory;
    if (!is_separator(directory.back())) {
      path += '\\';
    }
  }
  path += base;
  if (!extension.empty() && extension.front() != '.') {
    path += '.';
  }
  path += extension;
  return path;
}

std::size_t last_component_start(std::string_view path) {
  const std::size_t after_drive = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  const std::size_t separator = last_separator(path);
  // C:README gives 2 and C:\TEMP\README gives 8. A separator before the colon, as in /:X, lies
  // inside the drive part and is passed over.
  return separator == std::string_view::npos || separator < after_drive ? after_drive
                                                                        : separator + 1;
}

std::string upper_cased(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    c = upper_case(c);
  return upper;
}

std::optional<std::size_t> drive_index(char letter) {
  if (letter >= 'a' && letter <= 'z')
    return static_cast<std::size_t>(letter - 'a');
  if (letter >= 'A' && letter <= 'Z')
    return static_cast<std::size_t>(letter - 'A');
  return std::nullopt;
}

std::vector<std::string_view> names_below_root(std::string_view rest) {
  std::vector<std::string_view> names;
  names_below_root(rest, names);
  return names;
}

// The views point into the text behind `rest`, which must outlive them. A\..\..\B gives just B, as
// the second .. finds nothing to take back.
void names_below_root(std::string_view rest, std::vector<std::string_view>& names) {
  names.clear();
  std::size_t at = 0;
  // After a trailing separator `at` equals the size; the empty name this yields is dropped like
  // those between doubled separators.
  while (at <= rest.size()) {
    std::size_t end = at;
    while (end < rest.size() && !is_separator(rest[end]))
      ++end;
    const std::string_view name = rest.substr(at, end - at);
    if (name == "..") {
      if (!names.empty())
        names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    at = end + 1;
  }
}

}  // namespace dos
