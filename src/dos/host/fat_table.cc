/*
 * Reads and changes FAT12 and FAT16 entries in a byte copy of the table. The constructor counts
 * the free entries once and set() keeps that count right afterwards, which lets find_free() give
 * up at once on a full volume. set() also marks the sectors it touches; changed_runs() joins
 * neighbouring ones into runs for the caller to write, and mark_flushed() belongs after those
 * writes have succeeded.
 */
#include "dos/host/fat_table.h"

#include <utility>

namespace dos {

FatTable::FatTable(const FatGeometry& geometry, std::vector<std::uint8_t> bytes)
    : kind_(geometry.kind),
      cluster_count_(geometry.cluster_count),
      bytes_per_sector_(geometry.bytes_per_sector),
      bytes_(std::move(bytes)),
      changed_(geometry.sectors_per_fat, false) {
  for (std::uint32_t cluster = 2; cluster < cluster_count_ + 2; ++cluster) {
    if (get(cluster) == 0) {
      ++free_;
    }
  }
}

std::uint32_t FatTable::get(std::uint32_t cluster) const {
  if (kind_ == FatKind::fat16) {
    const std::size_t at = std::size_t{cluster} * 2;
    return bytes_[at] | bytes_[at + 1] << 8;
  }
  // Two FAT12 entries share three bytes: cluster 2 starts at byte 3 and takes the low 12 bits of
  // its pair, cluster 3 starts at byte 4 and takes the high 12.
  std::uint32_t at = cluster + cluster / 2;
  std::uint32_t pair = bytes_[at] | bytes_[at + 1] << 8;
  return cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
}

void FatTable::set(std::uint32_t cluster, std::uint32_t value) {
  std::uint32_t old = get(cluster);
  if (cluster >= 2 && old == 0 && value != 0) {
    --free_;
  } else if (cluster >= 2 && old != 0 && value == 0) {
    ++free_;
  }
  std::uint32_t at = 0;
  if (kind_ == FatKind::fat16) {
    at = cluster * 2;
    bytes_[at] = static_cast<std::uint8_t>(value);
    bytes_[at + 1] = static_cast<std::uint8_t>(value >> 8);
  } else {
    at = cluster + cluster / 2;
    std::uint32_t pair = bytes_[at] | bytes_[at + 1] << 8;
    pair = cluster % 2 == 0 ? (pair & 0xF000) | (value & 0xFFF) : (pair & 0x000F) | (value << 4);
    bytes_[at] = static_cast<std::uint8_t>(pair);
    bytes_[at + 1] = static_cast<std::uint8_t>(pair >> 8);
  }
  // A FAT12 entry may straddle two sectors: with 512-byte sectors, cluster 341 lies in bytes 511
  // and 512.
  changed_[at / bytes_per_sector_] = true;
  changed_[(at + 1) / bytes_per_sector_] = true;
}

std::uint32_t FatTable::find_free(std::uint32_t from) const {
  if (free_ == 0) {
    return 0;
  }
  if (from < 2 || from >= cluster_count_ + 2) {
    from = 2;
  }
  for (std::uint32_t step = 0; step < cluster_count_; ++step) {
    std::uint32_t cluster = 2 + (from - 2 + step) % cluster_count_;
    if (get(cluster) == 0) {
      return cluster;
    }
  }
  return 0;
}

std::vector<FatTable::SectorRun> FatTable::changed_runs() const {
  std::vector<SectorRun> runs;
  for (std::uint32_t sector = 0; sector < changed_.size(); ++sector) {
    if (!changed_[sector]) {
      continue;
    }
    if (!runs.empty() && runs.back().first + runs.back().count == sector) {
      ++runs.back().count;
    } else {
      runs.push_back({sector, 1});
    }
  }
  return runs;
}

void FatTable::mark_flushed() {
  changed_.assign(changed_.size(), false);
}

}  // namespace dos
