#ifndef DSPAN_DOS_DISK_PATHS_H_
#define DSPAN_DOS_DISK_PATHS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

/// A DOS path taken apart: "C:", "\TEMP\", "README", ".TXT". Any part may be empty.
struct PathParts {
  std::string drive;
  std::string directory;  ///< keeps its trailing separator
  std::string base;
  std::string extension;  ///< keeps its leading dot
};

/// `text` up to its first NUL: the part of a DOS string that counts.
inline std::string_view up_to_nul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

/// Whether `c` separates the names of a path: DOS's '\', and '/' as DOS takes it too.
inline bool is_separator(char c) {
  return c == '\\' || c == '/';
}

/// Which drive `letter` is (A..Z, either case), from 0; nothing for any other character.
std::optional<std::size_t> drive_index(char letter);

/// The names of a path below a drive root: "." is dropped, ".." takes back the name before it
/// and at the root stays there, as on DOS.
std::vector<std::string_view> names_below_root(std::string_view rest);
/// The same, put in `names` in place of what it held, its room reused.
void names_below_root(std::string_view rest, std::vector<std::string_view>& names);

/// Splits `path`, read up to its first NUL. Directory, base and extension are cut to 255
/// characters each.
PathParts split_path(std::string_view path);

/// `c` upper-cased as DOS does its names: only the letters a to z change.
inline char upper_case(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// `name` upper-cased as DOS does its names.
std::string upper_cased(std::string_view name);

/// Where the last component of `path` begins: after its last separator, or after its drive.
std::size_t last_component_start(std::string_view path);

/// Joins the parts, adding the colon, the separator and the dot where they are missing.
std::string make_path(std::string_view drive, std::string_view directory, std::string_view base,
                      std::string_view extension);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_PATHS_H_
