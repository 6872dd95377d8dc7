#ifndef DSPAN_DOS_DISK_DIRECTORIES_H_
#define DSPAN_DOS_DISK_DIRECTORIES_H_

#include <string_view>

#include "dos/disk/status.h"

namespace dos {

/// Makes the directory `dos_path` names and every missing one above it, as `mkdir -p` does,
/// never through a symbolic link and never above the drive root. ok() when it is there
/// afterwards; else a DOS error: invalid_drive (no drive there), write_protect (a read-only
/// medium), file_exists (a file, a link or anything but a directory holds one of its names),
/// disk_full, access_denied, path_not_found (any other refusal).
Status make_directories(std::string_view dos_path);

/// Makes the host directory `path` (a path on a drive too) with every missing one above it, as
/// `mkdir -p` does, the links on the way followed as the user named them. ok() when it is
/// there afterwards, else a DOS error (something else holds one of its names).
Status make_host_directories(std::string_view path);

/// Whether anything stands at `path`: a file, a directory, a symbolic link even when it points
/// nowhere. The link is not followed.
bool entry_exists(std::string_view path);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_DIRECTORIES_H_
