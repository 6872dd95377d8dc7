/*
 * Turns a FatError into the two forms in which it is passed on: a phrase for a report and an errno
 * value for a failing host call. The phrases keep every reason apart, while the errno values merge
 * several of them, so a caller that must tell a damaged volume from a failed read has to keep the
 * FatError itself. Neither switch has a default label, which lets a compiler that warns about
 * unhandled enumerators point here when one is added.
 */
#include "dos/host/fat_error.h"

#include <cerrno>

namespace dos {

// The views returned are of string literals, so they stay valid for the whole run and need no
// owner.
std::string_view describe(FatError error) {
  switch (error) {
    case FatError::ok:
      return "no error";
    case FatError::not_fat:
      return "not a FAT12 or FAT16 filesystem";
    case FatError::unsupported:
      return "a FAT32 filesystem";
    case FatError::truncated:
      return "the image is shorter than its filesystem";
    case FatError::damaged:
      return "the filesystem is damaged";
    case FatError::read_failed:
      return "the image cannot be read";
    case FatError::write_failed:
      return "the image cannot be written";
    case FatError::read_only:
      return "the image is read-only";
    case FatError::not_found:
      return "no such file";
    case FatError::path_not_found:
      return "no such directory";
    case FatError::exists:
      return "the name is taken";
    case FatError::is_directory:
      return "a directory";
    case FatError::not_directory:
      return "not a directory";
    case FatError::not_empty:
      return "the directory is not empty";
    case FatError::access_denied:
      return "access denied";
    case FatError::invalid_name:
      return "a name FAT cannot hold";
    case FatError::no_directory_entry:
      return "the directory has no entry left";
    case FatError::disk_full:
      return "the disk is full";
    case FatError::busy:
      return "a file is being written";
  }
  return "unknown error";
}

int errno_of(FatError error) {
  switch (error) {
    case FatError::ok:
      return 0;
    case FatError::not_fat:
    case FatError::unsupported:
      return ENODEV;
    // A broken image and a failed transfer look alike to the host caller: both are EIO.
    case FatError::truncated:
    case FatError::damaged:
    case FatError::read_failed:
    case FatError::write_failed:
      return EIO;
    case FatError::read_only:
      return EROFS;
    case FatError::not_found:
    case FatError::path_not_found:
      return ENOENT;
    case FatError::exists:
      return EEXIST;
    case FatError::is_directory:
      return EISDIR;
    case FatError::not_directory:
      return ENOTDIR;
    case FatError::not_empty:
      return ENOTEMPTY;
    case FatError::access_denied:
      return EACCES;
    case FatError::invalid_name:
      return EINVAL;
    // A creation failing with ENOSPC is a directory out of entries; a write, a full disk.
    case FatError::no_directory_entry:
    case FatError::disk_full:
      return ENOSPC;
    case FatError::busy:
      return EBUSY;
  }
  // Reached only by a value that is no enumerator; it still gives an error, since 0 would pass for
  // success.
  return EIO;
}

}  // namespace dos
