#ifndef DSPAN_DOS_HOST_HOST_ERRORS_H_
#define DSPAN_DOS_HOST_HOST_ERRORS_H_

#include <string>

#include "dos/disk/status.h"

namespace dos {

/// The DOS error for a failed host call with `errno_value` on `host_path`: a missing file in a
/// present directory is "file not found", one in a missing directory "path not found".
Status dos_error_of(int errno_value, const std::string& host_path);

/// The DOS error for a file that could not be made, put on its medium or given its name, from
/// the host's `errno_value`: a FAT disk whose directory has no entry left reports a full disk,
/// and that is error::no_directory_entry.
Status error_of_failed_creation(int errno_value, const std::string& host_path);

}  // namespace dos

#endif  // DSPAN_DOS_HOST_HOST_ERRORS_H_
