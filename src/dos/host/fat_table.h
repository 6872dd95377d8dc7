#ifndef DSPAN_DOS_HOST_FAT_TABLE_H_
#define DSPAN_DOS_HOST_FAT_TABLE_H_

#include <cstdint>
#include <vector>

#include "dos/host/fat_geometry.h"

namespace dos {

/// The file allocation table, kept in memory: the entries changed since the last flush are
/// marked by the sectors they lie in, so a flush writes only those, to every copy.
class FatTable {
 public:
  /// The table of `geometry` whose first copy's bytes are `bytes` (fat_bytes() of them).
  FatTable(const FatGeometry& geometry, std::vector<std::uint8_t> bytes);

  /// The entry of `cluster` (0 to cluster_count + 1).
  std::uint32_t get(std::uint32_t cluster) const;
  void set(std::uint32_t cluster, std::uint32_t value);

  /// The mark that ends a chain.
  std::uint32_t end_of_chain() const { return kind_ == FatKind::fat12 ? 0xFFF : 0xFFFF; }
  bool ends_chain(std::uint32_t value) const {
    return value >= (kind_ == FatKind::fat12 ? 0xFF8u : 0xFFF8u);
  }
  bool marks_bad(std::uint32_t value) const {
    return value == (kind_ == FatKind::fat12 ? 0xFF7u : 0xFFF7u);
  }

  std::uint32_t free_clusters() const { return free_; }
  /// The first free cluster at `from` or after it, wrapping round; 0 when none is free.
  std::uint32_t find_free(std::uint32_t from) const;

  /// A run of sectors of the table changed since the last flush.
  struct SectorRun {
    std::uint32_t first;
    std::uint32_t count;
  };
  std::vector<SectorRun> changed_runs() const;
  void mark_flushed();

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  FatKind kind_;
  std::uint32_t cluster_count_;
  std::uint32_t bytes_per_sector_;
  std::vector<std::uint8_t> bytes_;
  std::vector<bool> changed_;
  std::uint32_t free_ = 0;
};

}  // namespace dos

#endif  // DSPAN_DOS_HOST_FAT_TABLE_H_
