#ifndef DSPAN_DISKS_INDEX_ON_DISK_H_
#define DSPAN_DISKS_INDEX_ON_DISK_H_

#include <string_view>

/// The set's index as a file on a disk: the one file there that is no file of the set.
inline constexpr std::string_view index_file_name = "DSPAN.$$$";

/// The highest disk number the index's 3-column disk field can hold.
inline constexpr int max_set_disk = 999;

#endif  // DSPAN_DISKS_INDEX_ON_DISK_H_
