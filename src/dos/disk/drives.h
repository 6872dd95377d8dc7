#ifndef DSPAN_DOS_DISK_DRIVES_H_
#define DSPAN_DOS_DISK_DRIVES_H_

#include <optional>
#include <string>
#include <string_view>

namespace dos {

/// The host directory that is the root of drive `letter` (A..Z, either case), from
/// DSPAN_DRIVE_<letter>; nothing when the variable is unset, empty or names no directory.
std::optional<std::string> drive_root(char letter);

/// The host path of a DOS path: a leading "X:" becomes drive X's root, every '\' a '/'. A path
/// with no drive stands as it is. Nothing when the path names a drive that is not there.
std::optional<std::string> host_path(std::string_view dos_path);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_DRIVES_H_
