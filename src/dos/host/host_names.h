#ifndef DSPAN_DOS_HOST_HOST_NAMES_H_
#define DSPAN_DOS_HOST_HOST_NAMES_H_

#include <optional>
#include <string>
#include <string_view>

namespace dos {

/// The directory holding `host_path` ("." for a bare name).
std::string parent_directory(std::string_view host_path);
/// The same, as a view into `host_path` (or of "." or "/").
std::string_view parent_of(std::string_view host_path);

/// The last component of `host_path`.
std::string_view last_component(std::string_view host_path);

/// `directory` with `name` below it, one '/' between them.
std::string joined(std::string_view directory, std::string_view name);
/// The same, made in `path`, whose room is reused.
void assign_joined(std::string& path, std::string_view directory, std::string_view name);

/// `path` with every link and `.` or `..` resolved, as the disk in use says; none when it does
/// not exist.
std::optional<std::string> real_path(const std::string& path);

/// Whether the host path `path` lies strictly below the directory `root`.
bool lies_below(std::string_view path, std::string_view root);

}  // namespace dos

#endif  // DSPAN_DOS_HOST_HOST_NAMES_H_
