#ifndef DSPAN_DOS_DISK_DRIVE_LOCK_H_
#define DSPAN_DOS_DISK_DRIVE_LOCK_H_

#include <string>
#include <string_view>

namespace dos {

/// Claims drive `letter` for this run until the program ends, so that no other run writes the
/// disks in it meanwhile; false when another run holds it. A drive that is not named (its
/// variable unset or empty) has nothing to claim. The claim is a lock outside the medium, on the
/// drive's root as named: the mount point or link where disks are swapped, not the disk in it.
bool claim_drive(char letter);

/// The lock file that stands for the drive whose root is named `root`: the same for every
/// spelling of that directory, link or mount point.
std::string drive_lock_path(std::string_view root);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_DRIVE_LOCK_H_
