#ifndef DSPAN_DOS_HOST_FAT_VOLUME_H_
#define DSPAN_DOS_HOST_FAT_VOLUME_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host/byte_store.h"
#include "dos/host/fat_directory.h"
#include "dos/host/fat_error.h"
#include "dos/host/fat_geometry.h"
#include "dos/host/fat_table.h"

namespace dos {

class FatFileReader;
class FatFileWriter;

/// Free space as DOS function 36h reports it.
struct FatSpace {
  std::uint32_t sectors_per_cluster = 0;
  std::uint32_t free_clusters = 0;
  std::uint32_t bytes_per_sector = 0;
  std::uint32_t total_clusters = 0;
};

/// A FAT12 or FAT16 filesystem in a byte store. Paths are relative to the root, their parts
/// parted by `/` or `\` and matched without regard to case, as DOS matches them. The table is
/// kept in memory; a change to it reaches the image at the latest at `sync()`, and before any
/// directory entry that needs it.
class FatVolume {
 public:
  /// The volume in `store`, its boot sector and table checked; an error for anything else.
  static FatResult<std::unique_ptr<FatVolume>> mount(std::unique_ptr<ByteStore> store);

  FatVolume(const FatVolume&) = delete;
  FatVolume& operator=(const FatVolume&) = delete;
  ~FatVolume();

  const FatGeometry& geometry() const { return geometry_; }
  /// The medium's identity, when the boot sector carries one.
  std::optional<std::uint32_t> volume_serial() const { return geometry_.volume_serial; }
  FatSpace space() const;
  bool writable() const { return store_->writable(); }

  /// The file or directory at `path`; the root ("") is a directory of first cluster 0.
  FatResult<FatEntry> lookup(std::string_view path);
  /// The entries of the directory at `path`, in the order they are stored.
  FatResult<std::vector<FatEntry>> list(std::string_view path);
  /// A reader of the file at `path`, its chain checked against its size.
  FatResult<std::unique_ptr<FatFileReader>> open_file(std::string_view path);
  /// A writer of a new file at `path`; it takes its name only when committed, replacing a file
  /// of that name then. The volume must outlive it.
  FatResult<std::unique_ptr<FatFileWriter>> create_file(std::string_view path);
  FatError remove_file(std::string_view path);
  /// Removes the empty directory at `path`.
  FatError remove_directory(std::string_view path);
  /// Gives `from` the name `to` (in its directory or another), never replacing a file.
  FatError rename(std::string_view from, std::string_view to);
  /// Gives the file `from` the name `to`, replacing the file there: the older file stays as it
  /// was until its entry takes the new chain in one write.
  FatError replace(std::string_view from, std::string_view to);
  FatError make_directory(std::string_view path, std::uint16_t date, std::uint16_t time);
  /// Sets the packed date and time of the file or directory at `path`.
  FatError set_date_time(std::string_view path, std::uint16_t date, std::uint16_t time);
  /// Sets the read-only, hidden, system and archive bits of `path` as `attributes` has them.
  FatError set_attributes(std::string_view path, std::uint8_t attributes);
  /// Frees every cluster marked used that no entry reaches, as fsck does; the count freed.
  FatResult<std::uint32_t> free_lost_clusters();
  /// Puts every change on the medium: the table, to every copy, then the store's own sync.
  /// Nothing is synced when nothing was written since the last sync.
  FatError sync();
  /// Whether a change is not yet on the medium: the table not flushed, or a write not synced.
  bool has_unwritten_changes() const;
  /// Writes made through an earlier mount of this medium are not synced yet: the next sync
  /// must sync the store.
  void owe_sync() { unsynced_ = true; }

 private:
  friend class FatFileWriter;

  struct Directory {
    std::uint32_t first_cluster = 0;  // 0: the root
    std::vector<std::uint32_t> clusters;
    std::vector<std::uint8_t> slots;
    DirectoryListing listing;
  };
  struct ClusterRun {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };
  using SharedDirectory = std::shared_ptr<const Directory>;
  struct Place {
    SharedDirectory directory;
    std::string name;
    const FatEntry* found = nullptr;
  };

  FatVolume(std::unique_ptr<ByteStore> store, const FatGeometry& geometry, FatTable table);

  FatResult<std::vector<std::uint32_t>> chain(std::uint32_t first, std::uint64_t most) const;
  /// The directory as last read or written; read from the medium the first time.
  FatResult<SharedDirectory> load_directory(std::uint32_t first_cluster);
  FatResult<Directory> read_directory(std::uint32_t first_cluster);
  /// Keeps `directory` as written, its listing taken again from its slots.
  void remember(const Directory& directory);
  void forget(std::uint32_t first_cluster) { directories_.erase(first_cluster); }
  FatResult<Place> place_of(std::string_view path);
  FatError write_slots(const Directory& directory, std::uint32_t first, std::uint32_t count);
  FatError claim_slots(Directory& directory, std::uint32_t count, std::uint32_t& first);
  FatError add_entry(Directory& directory, std::string_view name, ShortEntry entry);
  FatError delete_slots(Directory& directory, const FatEntry& entry);
  void free_chain(std::uint32_t first);
  /// Takes up to `wanted` free adjacent clusters and links them after `after` (0: a new chain),
  /// the chain ended at the run's end.
  FatResult<ClusterRun> allocate_run(std::uint32_t wanted, std::uint32_t after);
  FatError write_clusters(std::uint32_t first, std::span<const std::uint8_t> bytes);
  FatError flush_table();
  FatError commit_file(std::uint32_t directory, std::string_view name, const ShortEntry& entry);

  /// The store's write, remembered until the next sync.
  bool write_store(std::uint64_t offset, std::span<const std::uint8_t> bytes);

  std::unique_ptr<ByteStore> store_;
  bool unsynced_ = false;
  std::uint64_t written_since_writeback_ = 0;
  FatGeometry geometry_;
  FatTable table_;
  std::uint32_t next_free_ = 2;
  // Directories by first cluster: nothing but this volume writes the medium while it is
  // mounted, so each is read once.
  std::map<std::uint32_t, SharedDirectory> directories_;
  int open_writers_ = 0;
};

}  // namespace dos

#endif  // DSPAN_DOS_HOST_FAT_VOLUME_H_
