#ifndef DSPAN_DOS_DISK_DRIVE_LOCK_H_
#define DSPAN_DOS_DISK_DRIVE_LOCK_H_

#include <string>

namespace dos {

/// What claiming a drive for the run came to.
struct DriveClaim {
  enum class Outcome {
    held,    ///< the run has the drive, or the drive is not named and has nothing to claim
    in_use,  ///< another run holds it
    failed,  ///< no claim could be made at all
  };
  Outcome outcome = Outcome::held;
  std::string reason;  ///< why it failed, as the host says
};

/// Claims drive `letter` for this run until the program ends, so that no other run writes the
/// disks in it meanwhile. A drive that is not named (its variable unset or empty) has nothing
/// to claim. The claim is held outside the medium, on the drive's root as named: the mount
/// point or link where disks are swapped, not the disk in it.
DriveClaim claim_drive(char letter);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_DRIVE_LOCK_H_
