/*
 * Reads a boot sector into a FatGeometry and refuses one that does not add up. The raw fields are
 * range-checked first, because the later arithmetic divides by them; then the cluster count is
 * worked out, the FAT kind follows from it, and only then can the size of the FAT be checked. The
 * length of the image comes last, so a truncated result means that the geometry itself was sound.
 */
#include "dos/host/fat_geometry.h"

#include "dos/host/little_endian.h"

namespace dos {

namespace {

// The kind of a FAT volume is set by its number of clusters alone, not by the type text in its
// boot sector.
constexpr std::uint32_t most_fat12_clusters = 4084;
constexpr std::uint32_t most_fat16_clusters = 65524;

bool power_of_two(std::uint32_t value) {
  return value != 0 && (value & (value - 1)) == 0;
}

// A jump to boot code, or the boot sector's closing signature: the marks of a DOS boot sector.
bool looks_like_boot_sector(std::span<const std::uint8_t> boot) {
  bool jump = boot[0] == 0xE9 || (boot[0] == 0xEB && boot[2] == 0x90);
  bool signature = boot[510] == 0x55 && boot[511] == 0xAA;
  return jump || signature;
}

bool media_byte(std::uint8_t media) {
  return media == 0xF0 || media >= 0xF8;
}

// Whether the FAT of `geometry` has an entry for every cluster.
bool fat_holds_every_cluster(const FatGeometry& geometry) {
  std::uint64_t entries = std::uint64_t{geometry.cluster_count} + 2;
  // FAT12 entries take a byte and a half, rounded up. A 1.44 MB floppy has 2847 clusters, so 2849
  // entries with the two reserved ones: 4274 bytes, within its 9 sectors (4608).
  std::uint64_t needed = geometry.kind == FatKind::fat12 ? (entries * 3 + 1) / 2 : entries * 2;
  return needed <= geometry.fat_bytes();
}

FatResult<FatGeometry> fields_of(std::span<const std::uint8_t> boot) {
  FatGeometry geometry;
  geometry.bytes_per_sector = get16(boot, 11);
  geometry.sectors_per_cluster = boot[13];
  geometry.reserved_sectors = get16(boot, 14);
  geometry.fat_count = boot[16];
  geometry.root_entries = get16(boot, 17);
  geometry.total_sectors = get16(boot, 19);
  geometry.media = boot[21];
  geometry.sectors_per_fat = get16(boot, 22);
  // A zero 16-bit count means that the volume's sector count is in the 32-bit field.
  if (geometry.total_sectors == 0) {
    geometry.total_sectors = get32(boot, 32);
  }
  // power_of_two refuses 0 too, so neither the sector size nor the cluster size can be a zero
  // divisor later.
  if (geometry.bytes_per_sector < 512 || geometry.bytes_per_sector > 4096 ||
      !power_of_two(geometry.bytes_per_sector) || !power_of_two(geometry.sectors_per_cluster) ||
      geometry.reserved_sectors == 0 || geometry.fat_count == 0 || geometry.fat_count > 4 ||
      geometry.cluster_bytes() > 65536 || !media_byte(geometry.media) ||
      geometry.total_sectors == 0) {
    return {FatError::not_fat};
  }
  // FAT32 keeps its root in clusters and its FAT size elsewhere.
  if (geometry.sectors_per_fat == 0 || geometry.root_entries == 0) {
    return {FatError::unsupported};
  }
  if (boot[38] == 0x29) {
    geometry.volume_serial = get32(boot, 39);
  }
  return {FatError::ok, geometry};
}

}  // namespace

FatResult<FatGeometry> read_geometry(std::span<const std::uint8_t> boot, std::uint64_t image_size) {
  // The length is tested first, as looks_like_boot_sector reads up to byte 511.
  if (boot.size() < 512 || !looks_like_boot_sector(boot)) {
    return {FatError::not_fat};
  }
  FatResult<FatGeometry> read = fields_of(boot);
  if (!read.ok()) {
    return read;
  }
  FatGeometry& geometry = read.value;
  // Without this the unsigned subtraction below could wrap to a huge sector count.
  if (geometry.data_offset() >= geometry.volume_bytes()) {
    return {FatError::not_fat};
  }
  std::uint64_t data_sectors =
      geometry.total_sectors - geometry.data_offset() / geometry.bytes_per_sector;
  // Sectors at the end that do not fill a cluster are left out by the division.
  std::uint64_t clusters = data_sectors / geometry.sectors_per_cluster;
  if (clusters == 0) {
    return {FatError::not_fat};
  }
  if (clusters > most_fat16_clusters) {
    return {FatError::unsupported};
  }
  geometry.cluster_count = static_cast<std::uint32_t>(clusters);
  geometry.kind = clusters <= most_fat12_clusters ? FatKind::fat12 : FatKind::fat16;
  // Needs both the kind and the cluster count, so it must follow the two assignments above.
  if (!fat_holds_every_cluster(geometry)) {
    return {FatError::not_fat};
  }
  if (geometry.volume_bytes() > image_size) {
    return {FatError::truncated};
  }
  return read;
}

}  // namespace dos
