/*
 * Turns a FAT directory entry into a host-style file status, deriving the device, inode and time
 * that FAT does not store in that form.
 */
#include "dos/host/fat_entry_status.h"

#include <sys/stat.h>

#include "dos/host/host_dates.h"

namespace dos {

std::uint64_t image_device(std::optional<std::uint32_t> serial, std::uint64_t fallback) {
  // Host device numbers keep well below 2^48 on Linux (12 bits major, 20 bits minor).
  constexpr std::uint64_t serial_devices = std::uint64_t{0xFA7D} << 48;
  return serial ? serial_devices | *serial : fallback;
}

std::uint64_t image_inode(const ShortEntry& entry, std::uint32_t directory_cluster,
                          std::uint32_t slot) {
  if (entry.first_cluster != 0)
    return entry.first_cluster;
  // Without a cluster the entry's place identifies it: directory cluster 5, slot 3 gives
  // 0x100050003.
  return (std::uint64_t{1} << 32) | (std::uint64_t{directory_cluster} << 16) | slot;
}

std::time_t moment_of_stamp(std::uint16_t date, std::uint16_t time) {
  int month = (date >> 5) & 0x0F;
  int day = date & 0x1F;
  // A stamp without a valid day falls back to the start of 1980.
  if (date == 0 || month == 0 || day == 0)
    return local_moment(1980, 1, 1, 0, 0).value_or(315532800);
  const std::optional<std::time_t> minute =
      local_moment(1980 + (date >> 9), month, day, time >> 11, (time >> 5) & 0x3F);
  // Seconds are stored in steps of two: 15 means 30.
  return minute.value_or(315532800) + std::time_t{2} * (time & 0x1F);
}

FileStatus status_of_fat_entry(const ShortEntry& entry, std::uint64_t device, std::uint64_t inode) {
  const bool directory = (entry.attributes & fat_attribute::directory) != 0;
  const bool read_only = (entry.attributes & fat_attribute::read_only) != 0;
  unsigned mode = directory ? (S_IFDIR | 0555) : (S_IFREG | 0444);
  // Writable files become 0644 and directories 0755; read-only ones keep 0444 and 0555.
  if (!read_only)
    mode |= 0200;
  return FileStatus{mode,
                    directory ? 0 : entry.size,
                    device,
                    inode,
                    static_cast<std::int64_t>(moment_of_stamp(entry.date, entry.time)),
                    0};
}

}  // namespace dos
