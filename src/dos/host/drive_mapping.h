#ifndef DSPAN_DOS_HOST_DRIVE_MAPPING_H_
#define DSPAN_DOS_HOST_DRIVE_MAPPING_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dos/disk/status.h"

namespace dos {

class DiskInterface;
class FatDisk;

/// The host directory that is the root of drive `letter` (A..Z, either case), from
/// DSPAN_DRIVE_<letter>, or the image file or device it names; nothing when the variable is
/// unset, empty or names neither a directory nor an image that holds a FAT filesystem, and
/// nothing while a root that was a mount point when the run first found it is one no longer
/// (the medium was taken out). Looked up once after each key wait and kept until the next, the
/// answer with it.
const std::optional<std::string>& drive_root(char letter);

/// The real path of drive `letter`'s root as resolved now (links followed); nothing when the
/// drive is not there.
std::optional<std::string> mapped_real_root(char letter);

/// The host path of a DOS path: a leading "X:" becomes drive X's root, every '\' a '/', and the
/// path is taken apart by its names, where ".." at the root stays at the root. A path with no
/// drive stands as it is. Nothing when the path names a drive that is not there.
std::optional<std::string> mapped_host_path(std::string_view dos_path);
/// The same, made in `host`, whose room is reused; false when the drive is not there.
bool assign_mapped_host_path(std::string& host, std::string_view dos_path);

/// The host path of a DOS path whose file is to be written, emptied, deleted or renamed, or the
/// DOS error that refuses it: the drive is not there, or a directory on the way below the
/// drive root is a symbolic link or no directory at all. The file itself may be a link; the
/// caller acts on the link, never through it.
struct PathToChange {
  std::string host;
  Status status = {};
};
PathToChange host_path_to_change(std::string_view dos_path);

/// Whether the file at `host_path` lies on the disk in drive `letter`: under its root as
/// resolved now, links on either side followed. A drive that is not there holds nothing.
bool lies_on_mapped_drive(std::string_view host_path, char letter);

/// Which disk stands behind each drive, chosen when the drive is looked up: the host's own disk
/// for a plain folder; the simulated medium wrapping it when DSPAN_DRIVE_<letter>_SIZE declares
/// one; the disk inside it when the root names a regular file or a block device (image_drive.h).
/// Host paths stay the one way of naming a file: a drive's files are its root joined with their
/// names, for an image drive too, whose root is the image's own path, so "<image>/SAVE/X.DAT" is
/// "SAVE/X.DAT" inside it. The disk holding `host_path` is that of the drive with the longest
/// root at or above it, among the drives looked up (none is looked up for the question);
/// nothing when it is the host disk.
std::shared_ptr<DiskInterface> disk_holding(std::string_view host_path);

/// The disk inside the image or device that drive `letter`'s variable names, ready or not (it
/// tells why not); nothing when the drive is a folder or names nothing.
std::shared_ptr<FatDisk> image_in_drive(char letter);

/// Called after every key wait: a disk may have been swapped, so every drive is looked up again
/// at its next use.
void forget_drive_mapping();

}  // namespace dos

#endif  // DSPAN_DOS_HOST_DRIVE_MAPPING_H_
