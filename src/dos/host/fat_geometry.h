#ifndef DSPAN_DOS_HOST_FAT_GEOMETRY_H_
#define DSPAN_DOS_HOST_FAT_GEOMETRY_H_

#include <cstdint>
#include <optional>
#include <span>

#include "dos/host/fat_error.h"

namespace dos {

enum class FatKind { fat12, fat16 };

/// Where a FAT volume keeps what, as its boot sector says.
struct FatGeometry {
  FatKind kind = FatKind::fat12;
  std::uint32_t bytes_per_sector = 512;
  std::uint32_t sectors_per_cluster = 1;
  std::uint32_t reserved_sectors = 1;
  std::uint32_t fat_count = 2;
  std::uint32_t sectors_per_fat = 0;
  std::uint32_t root_entries = 0;
  std::uint32_t total_sectors = 0;
  std::uint8_t media = 0;
  std::optional<std::uint32_t> volume_serial;
  /// Data clusters, numbered 2 to cluster_count + 1.
  std::uint32_t cluster_count = 0;

  std::uint32_t cluster_bytes() const { return bytes_per_sector * sectors_per_cluster; }
  std::uint64_t fat_offset(std::uint32_t copy) const {
    return (std::uint64_t{reserved_sectors} + std::uint64_t{copy} * sectors_per_fat) *
           bytes_per_sector;
  }
  std::uint32_t fat_bytes() const { return sectors_per_fat * bytes_per_sector; }
  std::uint64_t root_offset() const { return fat_offset(fat_count); }
  std::uint32_t root_sectors() const {
    return (root_entries * 32 + bytes_per_sector - 1) / bytes_per_sector;
  }
  std::uint64_t data_offset() const {
    return root_offset() + std::uint64_t{root_sectors()} * bytes_per_sector;
  }
  std::uint64_t cluster_offset(std::uint32_t cluster) const {
    return data_offset() + std::uint64_t{cluster - 2} * cluster_bytes();
  }
  std::uint64_t volume_bytes() const { return std::uint64_t{total_sectors} * bytes_per_sector; }
  bool is_data_cluster(std::uint32_t cluster) const {
    return cluster >= 2 && cluster - 2 < cluster_count;
  }
};

/// The geometry the boot sector `boot` (its first 512 bytes at least) describes, checked whole
/// against itself and against an image of `image_size` bytes.
FatResult<FatGeometry> read_geometry(std::span<const std::uint8_t> boot, std::uint64_t image_size);

}  // namespace dos

#endif  // DSPAN_DOS_HOST_FAT_GEOMETRY_H_
