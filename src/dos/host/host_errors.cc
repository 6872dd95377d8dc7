/*
 * Maps the errno of a failed host call to a DOS status, asking the disk about the parent directory
 * where errno alone cannot decide.
 */
#include "dos/host/host_errors.h"

#include <cerrno>

#include "dos/host/disk_interface.h"
#include "dos/host/host_names.h"

namespace dos {

Status dos_error_of(int errno_value, const std::string& host_path) {
  switch (errno_value) {
    case ENOENT: {
      // ENOENT does not say which part of the path is missing; a parent that is a link to a
      // directory counts as present.
      const std::optional<FileStatus> parent =
          disks().status(parent_directory(host_path), Links::follow);
      return parent && parent->is_directory() ? error::file_not_found : error::path_not_found;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
      return error::path_not_found;
    case EEXIST:
      return error::file_exists;
    case EMFILE:
    case ENFILE:
      return error::too_many_open_files;
    default:
      return error::access_denied;
  }
}

Status error_of_failed_creation(int errno_value, const std::string& host_path) {
  // ENOSPC is picked out first, as dos_error_of would make it access_denied.
  return errno_value == ENOSPC ? error::no_directory_entry : dos_error_of(errno_value, host_path);
}

}  // namespace dos
