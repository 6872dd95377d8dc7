/*
 * Turns a drive's free bytes into the three 16-bit counts DOS programs expect. disk_free_space
 * goes from drive number to letter, mapped root and host room, giving one fixed answer at the
 * first step that fails. free_space_counts then does the arithmetic without touching a disk.
 */
#include "dos/disk/free_space.h"

#include <algorithm>
#include <optional>
#include <string>

#include "dos/host/disk_interface.h"
#include "dos/host/drive_mapping.h"

namespace dos {

namespace {

constexpr std::uint64_t bytes_per_sector = 512;
constexpr std::uint64_t max_count = 65535;
constexpr std::uint64_t max_sectors_per_cluster = 64;

}  // namespace

FreeSpace free_space_counts(std::uint64_t free_bytes, std::uint64_t cluster_bytes) {
  std::uint64_t sectors = 1;
  // A floppy reports its own clusters: a 720K disk counts in clusters of two sectors.
  while (sectors < max_sectors_per_cluster && bytes_per_sector * sectors < cluster_bytes) {
    sectors *= 2;
  }
  // Doubling goes on from the medium's own cluster: with 512-byte clusters, 100000000 bytes free
  // give 195312 clusters at 1 sector, 97656 at 2 and 48828 at 4, where it stops.
  while (sectors < max_sectors_per_cluster &&
         free_bytes / (bytes_per_sector * sectors) > max_count) {
    sectors *= 2;
  }
  // At 64 sectors the count may still pass 65535, so no more than 65535 * 32768 = 2147450880 bytes
  // are ever reported.
  const std::uint64_t clusters = std::min(max_count, free_bytes / (bytes_per_sector * sectors));
  return FreeSpace{static_cast<std::uint16_t>(clusters), static_cast<std::uint16_t>(sectors),
                   static_cast<std::uint16_t>(bytes_per_sector)};
}

FreeSpace disk_free_space(int drive) {
  const FreeSpace missing{0, 65535, 0};
  if (drive < 1 || drive > 26) {
    return missing;
  }
  const char letter = static_cast<char>('A' + drive - 1);
  const std::optional<std::string>& root = drive_root(letter);
  if (!root) {
    return missing;
  }
  const std::optional<DiskRoom> room = disks().free_room(*root);
  if (!room) {
    return missing;
  }
  return free_space_counts(room->free_bytes, room->cluster_bytes);
}

}  // namespace dos
