#ifndef DSPAN_DOS_DISK_DRIVES_H_
#define DSPAN_DOS_DISK_DRIVES_H_

#include <optional>
#include <string>
#include <string_view>

namespace dos {

/// The host path of a DOS path: a leading "X:" becomes drive X's root, every '\' a '/', and the
/// path is taken apart by its names, where ".." at the root stays at the root. A path with no
/// drive stands as it is. Nothing when the path names a drive that is not there.
std::optional<std::string> host_path(std::string_view dos_path);

/// Whether the file at `host_path` lies on the disk in drive `letter`: under its root as
/// resolved now, links on either side followed. A drive that is not there holds nothing.
bool lies_on_drive(std::string_view host_path, char letter);

/// Ends the run with an error report naming DSPAN_DRIVE_<letter> and what to set it to when it
/// is unset or empty: that is a drive never set up, not a disk taken out. A character that is no
/// drive letter passes; its drive is never there.
void check_drive_named(char letter);

/// Whether the host can name the files the program writes in the directory `dos_path` on a
/// drive: its host path, below the root as the drive's variable names it (whether a disk is in
/// the drive now or not), with a file name of the longest the program writes there, within the
/// host's limit for a path.
bool host_can_name_files_in(std::string_view dos_path);

/// The real path of drive `letter`'s root as resolved now (links followed); nothing when the
/// drive is not there.
std::optional<std::string> real_drive_root(char letter);

/// The real host path the DOS or host path `path` names, or would name once made: the real path
/// of the nearest directory on the way that exists, with the names below it taken as they stand
/// ("." dropped, ".." taking back the name before it). Nothing when its drive is not there or no
/// directory on the way exists.
std::optional<std::string> resolved_path(std::string_view path);

/// Whether the real path `path` is `root` or lies below it (lies_below in the host's names is
/// strictly below).
bool lies_under(std::string_view path, std::string_view root);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_DRIVES_H_
