#ifndef DSPAN_DOS_HOST_FAT_ERROR_H_
#define DSPAN_DOS_HOST_FAT_ERROR_H_

#include <string_view>

namespace dos {

/// How an operation on a FAT volume ended.
enum class FatError {
  ok,
  not_fat,             ///< the boot sector describes no FAT12 or FAT16 volume
  unsupported,         ///< a FAT volume of a kind not handled here (FAT32)
  truncated,           ///< the image is shorter than its own geometry
  damaged,             ///< a chain that loops or leaves the data area, an entry out of range
  read_failed,         ///< the image could not be read
  write_failed,        ///< the image could not be written
  read_only,           ///< the image is open for reading only
  not_found,           ///< no file of that name
  path_not_found,      ///< a directory on the way is missing
  exists,              ///< the name is taken
  is_directory,        ///< a directory where a file is needed
  not_directory,       ///< a file where a directory is needed
  not_empty,           ///< a directory that still holds entries
  access_denied,       ///< a read-only file, or a move the volume does not make
  invalid_name,        ///< a name FAT cannot store
  no_directory_entry,  ///< the directory has no entry left (a full root directory)
  disk_full,           ///< no free cluster left
  busy,                ///< a file is being written
};

/// A result and how it was reached; `value` holds something only when `error` is ok.
template <typename T>
struct FatResult {
  FatError error = FatError::ok;
  T value{};

  bool ok() const { return error == FatError::ok; }
};

/// The reason as a report names it.
std::string_view describe(FatError error);

/// The errno value a host call failing for that reason sets.
int errno_of(FatError error);

}  // namespace dos

#endif  // DSPAN_DOS_HOST_FAT_ERROR_H_
