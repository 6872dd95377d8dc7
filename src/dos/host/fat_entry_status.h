#ifndef DSPAN_DOS_HOST_FAT_ENTRY_STATUS_H_
#define DSPAN_DOS_HOST_FAT_ENTRY_STATUS_H_

#include <cstdint>
#include <ctime>
#include <optional>

#include "dos/host/disk_interface.h"
#include "dos/host/fat_directory.h"

namespace dos {

/// The device number the files of an image carry: a value of the volume serial number, in a
/// range no host device number takes; nothing known of the serial gives `fallback`.
std::uint64_t image_device(std::optional<std::uint32_t> serial, std::uint64_t fallback);

/// The inode of the root directory of an image, as a FAT root's is on the host.
inline constexpr std::uint64_t image_root_inode = 1;

/// The inode of an entry: its first cluster, which stays its own while it lives (2 and up);
/// an empty file has none, and is then known by where its entry stands, above every cluster:
/// 2^32 + the directory's first cluster × 2^16 + the slot.
std::uint64_t image_inode(const ShortEntry& entry, std::uint32_t directory_cluster,
                          std::uint32_t slot);

/// The host moment of a packed date and time, read in local time (2-second steps); a stamp
/// holding no date (the root's) is 1980-01-01 00:00:00.
std::time_t moment_of_stamp(std::uint16_t date, std::uint16_t time);

/// What the host would tell of `entry`: a directory or a regular file (without write
/// permission when read-only), its size and modification time; identity as the above.
FileStatus status_of_fat_entry(const ShortEntry& entry, std::uint64_t device, std::uint64_t inode);

}  // namespace dos

#endif  // DSPAN_DOS_HOST_FAT_ENTRY_STATUS_H_
