#ifndef DSPAN_DOS_DISK_FREE_SPACE_H_
#define DSPAN_DOS_DISK_FREE_SPACE_H_

#include <cstdint>

#include "dos/disk/files.h"

namespace dos {

/// The counts DOS function 36h gives for `free_bytes` free: 512-byte sectors, the fewest
/// sectors per cluster (1 to 64) that keep the cluster count within 65535, the count capped.
FreeSpace free_space_counts(std::uint64_t free_bytes);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_FREE_SPACE_H_
