#ifndef DSPAN_DOS_DISK_FREE_SPACE_H_
#define DSPAN_DOS_DISK_FREE_SPACE_H_

#include <cstdint>

namespace dos {

/// The three counts DOS function 36h reports.
struct FreeSpace {
  std::uint16_t available_clusters = 0;
  std::uint16_t sectors_per_cluster = 0;
  std::uint16_t bytes_per_sector = 0;
};

/// Free space of drive `drive` (1 for A). A drive that is not there gives 65535 sectors per
/// cluster and 0 for the other two.
FreeSpace disk_free_space(int drive);

/// The counts DOS function 36h gives for `free_bytes` free: 512-byte sectors, the fewest
/// sectors per cluster (1 to 64, and no fewer than a cluster of `cluster_bytes` holds) that keep
/// the cluster count within 65535, the count capped.
FreeSpace free_space_counts(std::uint64_t free_bytes, std::uint64_t cluster_bytes = 512);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_FREE_SPACE_H_
