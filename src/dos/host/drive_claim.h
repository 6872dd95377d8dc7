#ifndef DSPAN_DOS_HOST_DRIVE_CLAIM_H_
#define DSPAN_DOS_HOST_DRIVE_CLAIM_H_

#include <string>
#include <string_view>

#include "dos/disk/drive_lock.h"

namespace dos {

/// The name of the claim that stands for the drive whose root is named `root`: the same for
/// every spelling of that directory, link or mount point.
std::string drive_lock_name(std::string_view root);

/// Whether this process holds the claim `name` already: a second claim of it is no conflict.
bool drive_claim_held(const std::string& name);

/// Claims `name` until the process ends, however it ends.
DriveClaim claim_drive_by_name(const std::string& name);

}  // namespace dos

#endif  // DSPAN_DOS_HOST_DRIVE_CLAIM_H_
