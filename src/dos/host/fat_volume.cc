/*
 * Finds, reads and changes files and directories on a FAT volume held in a byte store. A path is
 * resolved through directories cached by their first cluster, with 0 standing for the root. A
 * change works on a private copy of a directory: its slots are edited, written out, and the copy
 * then replaces the cached one. Changes to the allocation table stay in memory until flush_table()
 * writes them to each copy of the table, and sync() does that before it asks the store to make
 * everything lasting. The order of writes is chosen so that a stop halfway loses clusters rather
 * than leaving two entries on one chain.
 */
#include "dos/host/fat_volume.h"

#include <algorithm>
#include <array>
#include <utility>

#include "dos/host/fat_file_reader.h"
#include "dos/host/fat_file_writer.h"
#include "dos/host/fat_names.h"

namespace dos {

namespace {

// Writes between two starts of the medium's writeback.
constexpr std::uint64_t writeback_step = std::uint64_t{256} * 1024;

// No directory holds more entries than FAT allows one to.
constexpr std::uint32_t most_directory_slots = 65536;
constexpr std::uint8_t deleted_slot = 0xE5;

// The parts of `path` with `.` dropped and `..` going up, never above the root.
std::vector<std::string_view> parts_of(std::string_view path) {
  // The parts are views into `path`, so they are good only as long as its characters are. For
  // example, `A\B/../C` gives A and C.
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    std::size_t end = path.find_first_of("/\\");
    std::string_view part = path.substr(0, end);
    path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
    if (part.empty() || part == ".") {
      continue;
    }
    if (part == "..") {
      if (!parts.empty()) {
        parts.pop_back();
      }
      continue;
    }
    parts.push_back(part);
  }
  return parts;
}

// Whether `name` is the short name `stored` as NAME.EXT shows it, the name not built: every
// look-up searches a directory.
bool is_short_name(const ShortName& stored, std::string_view name) {
  std::array<char, 12> shown{};
  std::size_t size = 0;
  std::size_t base_end = 8;
  while (base_end > 0 && stored[base_end - 1] == ' ') {
    --base_end;
  }
  std::size_t extension_end = 11;
  while (extension_end > 8 && stored[extension_end - 1] == ' ') {
    --extension_end;
  }
  // The length settles most look-ups before anything is copied. An extension adds its own length
  // and the dot: README.TXT has base_end 6 and extension_end 11, so 6 + 4 = 10. The longest case,
  // 8 + 4, is also what bounds the writes into `shown`.
  if (name.size() != base_end + (extension_end > 8 ? extension_end - 7 : 0)) {
    return false;
  }
  for (std::size_t i = 0; i < base_end; ++i) {
    shown[size++] = stored[i];
  }
  if (extension_end > 8) {
    shown[size++] = '.';
  }
  for (std::size_t i = 8; i < extension_end; ++i) {
    shown[size++] = stored[i];
  }
  // A first byte 05h stands for E5h, which would mark the entry deleted.
  if (size > 0 && shown[0] == '\x05') {
    shown[0] = '\xE5';
  }
  return same_name(std::string_view(shown.data(), size), name);
}

// The first match in listing order wins. The result points into `listing` and must not outlive it;
// null means no entry has the name.
const FatEntry* find_entry(const DirectoryListing& listing, std::string_view name) {
  for (const FatEntry& entry : listing.entries) {
    // Without a long name, the name shown is the short name in its case.
    if (same_name(entry.name, name) ||
        (entry.has_long_name && is_short_name(entry.entry.name, name))) {
      return &entry;
    }
  }
  return nullptr;
}

// Compares the stored 11 bytes exactly, blanks included, so `name` must already be in its padded,
// upper-case form.
bool short_name_taken(const DirectoryListing& listing, const ShortName& name) {
  return std::find(listing.short_names.begin(), listing.short_names.end(), name) !=
         listing.short_names.end();
}

}  // namespace

// Takes over the store and gives it to the volume only when all checks pass; on an error the store
// is destroyed with the argument. Just the first copy of the table is read, while flush_table()
// writes to all of them.
FatResult<std::unique_ptr<FatVolume>> FatVolume::mount(std::unique_ptr<ByteStore> store) {
  std::vector<std::uint8_t> boot(512);
  if (store->size() < boot.size()) {
    return {FatError::not_fat};
  }
  if (!store->read(0, boot)) {
    return {FatError::read_failed};
  }
  FatResult<FatGeometry> geometry = read_geometry(boot, store->size());
  if (!geometry.ok()) {
    return {geometry.error};
  }
  std::vector<std::uint8_t> fat(geometry.value.fat_bytes());
  if (!store->read(geometry.value.fat_offset(0), fat)) {
    return {FatError::read_failed};
  }
  FatTable table(geometry.value, std::move(fat));
  return {FatError::ok, std::unique_ptr<FatVolume>(
                            new FatVolume(std::move(store), geometry.value, std::move(table)))};
}

FatVolume::FatVolume(std::unique_ptr<ByteStore> store, const FatGeometry& geometry, FatTable table)
    : store_(std::move(store)), geometry_(geometry), table_(std::move(table)) {}

FatVolume::~FatVolume() = default;

FatSpace FatVolume::space() const {
  return {geometry_.sectors_per_cluster, table_.free_clusters(), geometry_.bytes_per_sector,
          geometry_.cluster_count};
}

// Follows the links from `first` for at most `most` clusters. Reaching `most` is not an error, so
// the chain may go on past what is returned, and it may also end sooner: a caller that needs an
// exact length must compare the size. A link to something that is not a data cluster is found only
// when the walk goes on to it.
FatResult<std::vector<std::uint32_t>> FatVolume::chain(std::uint32_t first,
                                                       std::uint64_t most) const {
  std::vector<std::uint32_t> clusters;
  std::uint32_t cluster = first;
  while (clusters.size() < most) {
    // A chain longer than the volume has clusters loops.
    if (!geometry_.is_data_cluster(cluster) || clusters.size() >= geometry_.cluster_count) {
      return {FatError::damaged};
    }
    clusters.push_back(cluster);
    std::uint32_t next = table_.get(cluster);
    if (table_.ends_chain(next)) {
      break;
    }
    cluster = next;
  }
  return {FatError::ok, std::move(clusters)};
}

// Reads a directory once and then serves it from the cache. What is returned is shared and const,
// so a caller that wants to change it copies it first. A failed read is not cached and is tried
// again next time.
FatResult<FatVolume::SharedDirectory> FatVolume::load_directory(std::uint32_t first_cluster) {
  if (auto known = directories_.find(first_cluster); known != directories_.end()) {
    return {FatError::ok, known->second};
  }
  FatResult<Directory> read = read_directory(first_cluster);
  if (!read.ok()) {
    return {read.error};
  }
  auto shared = std::make_shared<const Directory>(std::move(read.value));
  directories_[first_cluster] = shared;
  return {FatError::ok, std::move(shared)};
}

// Puts a new object in the cache instead of changing the old one: a Place still holding the old
// directory keeps its entry pointer valid. The listing is rebuilt from the slots, so slot numbers
// and short names agree with what was written.
void FatVolume::remember(const Directory& directory) {
  auto fresh = std::make_shared<Directory>(directory);
  fresh->listing = read_listing(fresh->slots);
  directories_[directory.first_cluster] = std::move(fresh);
}

FatResult<FatVolume::Directory> FatVolume::read_directory(std::uint32_t first_cluster) {
  Directory directory;
  directory.first_cluster = first_cluster;
  // The root is a fixed area outside the data clusters, so it has no chain and `clusters` stays
  // empty.
  if (first_cluster == 0) {
    directory.slots.resize(std::size_t{geometry_.root_entries} * slot_bytes);
    if (!store_->read(geometry_.root_offset(), directory.slots)) {
      return {FatError::read_failed};
    }
  } else {
    // One cluster more than the limit is asked for, so that a chain that is too long shows itself.
    // With 32-byte slots and 2048-byte clusters, `most` is 1024 + 1 = 1025; a walk that brings
    // back 1026 clusters is refused.
    std::uint64_t most = most_directory_slots * slot_bytes / geometry_.cluster_bytes() + 1;
    FatResult<std::vector<std::uint32_t>> clusters = chain(first_cluster, most + 1);
    if (!clusters.ok() || clusters.value.size() > most) {
      return {FatError::damaged};
    }
    directory.clusters = std::move(clusters.value);
    directory.slots.resize(directory.clusters.size() * geometry_.cluster_bytes());
    for (std::size_t k = 0; k < directory.clusters.size(); ++k) {
      // The clusters are laid end to end in `slots`, so slot numbers run on through the whole
      // directory wherever its clusters lie on the medium.
      std::span<std::uint8_t> into(directory.slots.data() + k * geometry_.cluster_bytes(),
                                   geometry_.cluster_bytes());
      if (!store_->read(geometry_.cluster_offset(directory.clusters[k]), into)) {
        return {FatError::read_failed};
      }
    }
  }
  directory.listing = read_listing(directory.slots);
  std::uint64_t data_bytes = std::uint64_t{geometry_.cluster_count} * geometry_.cluster_bytes();
  for (const FatEntry& found : directory.listing.entries) {
    const ShortEntry& entry = found.entry;
    // An empty file may have first cluster 0, but a directory or a file with bytes must start at a
    // data cluster, and any other non-zero start must be one too. Later code uses these numbers as
    // indexes and offsets without testing them again.
    bool cluster_needed = found.is_directory() || entry.size > 0;
    if ((cluster_needed || entry.first_cluster != 0) &&
        !geometry_.is_data_cluster(entry.first_cluster)) {
      return {FatError::damaged};
    }
    // No file can be larger than the data area, and FAT directories record a size of 0. One bad
    // entry refuses the whole directory.
    if (entry.size > data_bytes || (found.is_directory() && entry.size != 0)) {
      return {FatError::damaged};
    }
  }
  return {FatError::ok, std::move(directory)};
}

// Every part but the last must name a directory, else the result is path_not_found. The last part
// may be missing: `found` is then null and `name` holds what was asked for, which is what creating
// needs. The root itself gives an empty `name` and a null `found`, and callers tell the two cases
// apart by the name.
FatResult<FatVolume::Place> FatVolume::place_of(std::string_view path) {
  std::vector<std::string_view> parts = parts_of(path);
  Place place;
  FatResult<SharedDirectory> directory = load_directory(0);
  for (std::size_t k = 0; directory.ok() && k + 1 < parts.size(); ++k) {
    const FatEntry* step = find_entry(directory.value->listing, parts[k]);
    if (step == nullptr || !step->is_directory()) {
      return {FatError::path_not_found};
    }
    directory = load_directory(step->entry.first_cluster);
  }
  if (!directory.ok()) {
    return {directory.error};
  }
  // `found` points into the listing of this directory, so the Place must hold the shared pointer
  // for as long as `found` is used.
  place.directory = std::move(directory.value);
  if (!parts.empty()) {
    place.name = std::string(parts.back());
    place.found = find_entry(place.directory->listing, place.name);
  }
  return {FatError::ok, std::move(place)};
}

FatResult<FatEntry> FatVolume::lookup(std::string_view path) {
  FatResult<Place> place = place_of(path);
  if (!place.ok()) {
    return {place.error};
  }
  if (place.value.name.empty()) {
    // The root has no entry of its own on the medium, so one is made up; list() then passes its
    // first cluster to load_directory().
    FatEntry root;
    root.entry.attributes = fat_attribute::directory;
    return {FatError::ok, root};
  }
  if (place.value.found == nullptr) {
    return {FatError::not_found};
  }
  return {FatError::ok, *place.value.found};
}

FatResult<std::vector<FatEntry>> FatVolume::list(std::string_view path) {
  FatResult<FatEntry> directory = lookup(path);
  if (!directory.ok()) {
    // For a listing the last part is itself the directory, so its absence counts as a missing
    // path.
    return {directory.error == FatError::not_found ? FatError::path_not_found : directory.error};
  }
  if (!directory.value.is_directory()) {
    return {FatError::not_directory};
  }
  FatResult<SharedDirectory> loaded = load_directory(directory.value.entry.first_cluster);
  if (!loaded.ok()) {
    return {loaded.error};
  }
  return {FatError::ok, loaded.value->listing.entries};
}

FatResult<std::unique_ptr<FatFileReader>> FatVolume::open_file(std::string_view path) {
  FatResult<FatEntry> found = lookup(path);
  if (!found.ok()) {
    return {found.error};
  }
  if (found.value.is_directory()) {
    return {FatError::is_directory};
  }
  const ShortEntry& entry = found.value.entry;
  // Rounds up to whole clusters: 5000 bytes in 2048-byte clusters need (5000 + 2047) / 2048 = 3.
  // An empty file needs none, and its chain is not walked at all.
  std::uint64_t needed =
      (std::uint64_t{entry.size} + geometry_.cluster_bytes() - 1) / geometry_.cluster_bytes();
  std::vector<std::uint32_t> clusters;
  if (needed > 0) {
    FatResult<std::vector<std::uint32_t>> walked = chain(entry.first_cluster, needed);
    // A chain that ends before the recorded size is covered would leave the reader without
    // clusters for the last bytes.
    if (!walked.ok() || walked.value.size() < needed) {
      return {FatError::damaged};
    }
    clusters = std::move(walked.value);
  }
  return {FatError::ok,
          std::make_unique<FatFileReader>(*store_, geometry_, std::move(clusters), entry.size)};
}

// Only checks that the file can be made and hands out a writer; no entry is written here. The name
// enters the directory through commit_file(), which looks it up again, since the directory may
// have changed in the meantime.
FatResult<std::unique_ptr<FatFileWriter>> FatVolume::create_file(std::string_view path) {
  if (!store_->writable()) {
    return {FatError::read_only};
  }
  FatResult<Place> place = place_of(path);
  if (!place.ok()) {
    return {place.error};
  }
  if (place.value.name.empty()) {
    return {FatError::is_directory};
  }
  if (!storable_name(place.value.name)) {
    return {FatError::invalid_name};
  }
  if (const FatEntry* found = place.value.found) {
    if (found->is_directory()) {
      return {FatError::is_directory};
    }
    if ((found->entry.attributes & fat_attribute::read_only) != 0) {
      return {FatError::access_denied};
    }
  } else if (place.value.directory->first_cluster == 0) {
    // The root cannot grow, so lack of room is reported now rather than after the data has been
    // written; a subdirectory can still gain clusters later. A name that a short entry holds alone
    // counts as 0 long-name units. The result of utf16_of() is used unchecked, which relies on
    // storable_name() having refused names that are not valid UTF-8.
    std::size_t units = short_entry_name(place.value.name) ? 0 : utf16_of(place.value.name)->size();
    std::span<const std::uint8_t> slots = place.value.directory->slots;
    // find_free_slots() answers with the total number of slots when no run is long enough.
    if (find_free_slots(slots, slots_for(units)) == slots.size() / slot_bytes) {
      return {FatError::no_directory_entry};
    }
  }
  return {FatError::ok, std::make_unique<FatFileWriter>(*this, place.value.directory->first_cluster,
                                                        place.value.name)};
}

// Writes `count` slots from the edited copy and then makes that whole copy the cached directory.
// The range must therefore cover every slot the caller changed: one left out would be seen in the
// cache but not be on the medium.
FatError FatVolume::write_slots(const Directory& directory, std::uint32_t first,
                                std::uint32_t count) {
  if (!store_->writable()) {
    return FatError::read_only;
  }
  std::uint32_t per_cluster = geometry_.cluster_bytes() / slot_bytes;
  std::uint32_t slot = first;
  while (slot < first + count) {
    std::uint64_t offset = 0;
    std::uint32_t run = first + count - slot;
    if (directory.first_cluster == 0) {
      offset = geometry_.root_offset() + std::uint64_t{slot} * slot_bytes;
    } else {
      // Slots in one cluster lie side by side; the next cluster may lie anywhere.
      offset = geometry_.cluster_offset(directory.clusters[slot / per_cluster]) +
               std::uint64_t{slot % per_cluster} * slot_bytes;
      // Cuts the run at the cluster's end. With 64 slots to a cluster, writing slots 62 to 65
      // takes two writes: two slots at the end of the first cluster, then two at the start of the
      // second.
      run = std::min(run, per_cluster - slot % per_cluster);
    }
    std::span<const std::uint8_t> bytes(directory.slots.data() + std::size_t{slot} * slot_bytes,
                                        std::size_t{run} * slot_bytes);
    if (!write_store(offset, bytes)) {
      // What the medium holds now is not known: the directory is read again when next asked.
      forget(directory.first_cluster);
      return FatError::write_failed;
    }
    slot += run;
  }
  remember(directory);
  return FatError::ok;
}

// Finds `count` free slots in a row and sets `first` to the first of them, growing a subdirectory
// when there is no such run. The slots are not marked as used; the caller fills them and writes
// them out. `first` means something only when the result is ok.
FatError FatVolume::claim_slots(Directory& directory, std::uint32_t count, std::uint32_t& first) {
  first = find_free_slots(directory.slots, count);
  std::uint32_t total = static_cast<std::uint32_t>(directory.slots.size() / slot_bytes);
  if (first < total) {
    return FatError::ok;
  }
  if (directory.first_cluster == 0 || total + count > most_directory_slots) {
    return FatError::no_directory_entry;
  }
  // A subdirectory grows by zeroed clusters, linked on before an entry is put in them; its
  // chain as kept is no longer the table's until its slots are written.
  forget(directory.first_cluster);
  std::uint32_t per_cluster = geometry_.cluster_bytes() / slot_bytes;
  // One cluster may not be enough: a name of 255 units takes 21 slots, and a 512-byte cluster has
  // 16. Free slots at the old end count together with the new ones.
  while (find_free_slots(directory.slots, count) == directory.slots.size() / slot_bytes) {
    FatResult<ClusterRun> run = allocate_run(1, directory.clusters.back());
    if (!run.ok()) {
      return run.error;
    }
    std::vector<std::uint8_t> zeros(geometry_.cluster_bytes(), 0);
    FatError written = write_clusters(run.value.first, zeros);
    // The cluster is already linked in the table, so the copy takes it on even when zeroing it
    // failed.
    directory.clusters.push_back(run.value.first);
    directory.slots.resize(directory.slots.size() + std::size_t{per_cluster} * slot_bytes, 0);
    if (written != FatError::ok) {
      return written;
    }
  }
  first = find_free_slots(directory.slots, count);
  // The longer chain must be on the medium before an entry is written into it, or a stop would
  // leave that entry beyond the chain's recorded end.
  return flush_table();
}

// Gives `entry` its stored name, finds room and writes it. Whatever name the caller left in
// `entry` is replaced; its other fields, such as the first cluster and size, go in as they are.
// `directory` is the caller's working copy and may have grown on return, even after a failure.
FatError FatVolume::add_entry(Directory& directory, std::string_view name, ShortEntry entry) {
  std::u16string long_name;
  if (std::optional<ShortEntryName> short_name = short_entry_name(name)) {
    entry.name = short_name->stored;
    entry.case_bits = short_name->case_bits;
  } else {
    // The alias must differ from all short names in the directory, those of entries with long
    // names included, as DOS finds files by them.
    std::optional<ShortName> alias = short_alias(name, [&directory](const ShortName& taken) {
      return short_name_taken(directory.listing, taken);
    });
    std::optional<std::u16string> units = utf16_of(name);
    if (!alias || !units) {
      return FatError::invalid_name;
    }
    entry.name = *alias;
    entry.case_bits = 0;
    long_name = *units;
  }
  std::vector<std::uint8_t> bytes = encode_named_entry(entry, long_name);
  std::uint32_t count = static_cast<std::uint32_t>(bytes.size() / slot_bytes);
  std::uint32_t first = 0;
  FatError claimed = claim_slots(directory, count, first);
  if (claimed != FatError::ok) {
    return claimed;
  }
  std::copy(bytes.begin(), bytes.end(),
            directory.slots.begin() + static_cast<std::ptrdiff_t>(std::size_t{first} * slot_bytes));
  directory.listing.short_names.push_back(entry.name);
  return write_slots(directory, first, count);
}

// Long-name entries stand directly before their short entry, so first_slot to short_slot covers
// the whole name: 4 to 6 means three slots. Only the first byte of each is changed. The file's
// clusters are not freed; that is left to the caller.
FatError FatVolume::delete_slots(Directory& directory, const FatEntry& entry) {
  for (std::uint32_t slot = entry.first_slot; slot <= entry.short_slot; ++slot) {
    directory.slots[std::size_t{slot} * slot_bytes] = deleted_slot;
  }
  return write_slots(directory, entry.first_slot, entry.short_slot - entry.first_slot + 1);
}

void FatVolume::free_chain(std::uint32_t first) {
  // A damaged chain is left as it is: its clusters are lost, not freed twice.
  FatResult<std::vector<std::uint32_t>> clusters = chain(first, geometry_.cluster_count);
  if (!clusters.ok()) {
    return;
  }
  // The chain may have been a directory's. Its cached copy must go, since the same first cluster
  // can later belong to something else.
  forget(first);
  // The chain was collected in full beforehand, because clearing an entry destroys the link to the
  // next one. The clearing is in memory until the table is flushed.
  for (std::uint32_t cluster : clusters.value) {
    table_.set(cluster, 0);
  }
}

// Takes up to `wanted` neighbouring clusters and chains them, at least one even when `wanted` is
// 0. The run is often shorter than asked for when space is broken up, so the caller must look at
// `count` and ask again for the rest. A non-zero `after` must be the last cluster of its chain, as
// its entry is overwritten with the link to the run.
FatResult<FatVolume::ClusterRun> FatVolume::allocate_run(std::uint32_t wanted,
                                                         std::uint32_t after) {
  // Searching from just behind `after` keeps a growing chain together where it can. A start past
  // the last cluster does no harm: find_free() begins again at 2.
  std::uint32_t first = table_.find_free(after != 0 ? after + 1 : next_free_);
  if (first == 0) {
    return {FatError::disk_full};
  }
  std::uint32_t count = 1;
  while (count < wanted && geometry_.is_data_cluster(first + count) &&
         table_.get(first + count) == 0) {
    ++count;
  }
  for (std::uint32_t k = 0; k < count; ++k) {
    // A run of three from cluster 10 is stored as 10 to 11, 11 to 12, and 12 with the end mark.
    table_.set(first + k, k + 1 < count ? first + k + 1 : table_.end_of_chain());
  }
  if (after != 0) {
    table_.set(after, first);
  }
  next_free_ = first + count;
  return {FatError::ok, {first, count}};
}

// Writes `bytes` in one piece from the start of cluster `first`, without consulting the table.
// They must fit in a run of neighbouring clusters that the caller owns, such as one from
// allocate_run().
FatError FatVolume::write_clusters(std::uint32_t first, std::span<const std::uint8_t> bytes) {
  if (!store_->writable()) {
    return FatError::read_only;
  }
  return write_store(geometry_.cluster_offset(first), bytes) ? FatError::ok
                                                             : FatError::write_failed;
}

FatError FatVolume::flush_table() {
  std::vector<FatTable::SectorRun> runs = table_.changed_runs();
  if (runs.empty()) {
    return FatError::ok;
  }
  if (!store_->writable()) {
    return FatError::read_only;
  }
  for (const FatTable::SectorRun& run : runs) {
    std::span<const std::uint8_t> bytes(
        table_.bytes().data() + std::size_t{run.first} * geometry_.bytes_per_sector,
        std::size_t{run.count} * geometry_.bytes_per_sector);
    for (std::uint32_t copy = 0; copy < geometry_.fat_count; ++copy) {
      std::uint64_t offset =
          geometry_.fat_offset(copy) + std::uint64_t{run.first} * geometry_.bytes_per_sector;
      if (!write_store(offset, bytes)) {
        return FatError::write_failed;
      }
    }
  }
  // The marks go only when each run is in every copy. After a failure all of them stay, so the
  // next flush writes the same runs again.
  table_.mark_flushed();
  return FatError::ok;
}

// Gives a finished file its place in the directory, as a new entry or in place of an older file of
// that name. The permission tests are made here as well as in create_file(), because the directory
// may have changed while the file was being written.
FatError FatVolume::commit_file(std::uint32_t directory_cluster, std::string_view name,
                                const ShortEntry& entry) {
  FatResult<SharedDirectory> loaded = load_directory(directory_cluster);
  if (!loaded.ok()) {
    return loaded.error;
  }
  // The copy is edited while `loaded` keeps the cached version alive, and with it the entry that
  // `found` points to.
  Directory directory = *loaded.value;
  const FatEntry* found = find_entry(loaded.value->listing, name);
  if (found == nullptr) {
    return add_entry(directory, name, entry);
  }
  if (found->is_directory()) {
    return FatError::is_directory;
  }
  if ((found->entry.attributes & fat_attribute::read_only) != 0) {
    return FatError::access_denied;
  }
  // The old file keeps its name; its entry takes the new chain in one write, and only then is
  // the old chain freed.
  ShortEntry swapped = entry;
  // Long-name entries carry a checksum of the short name, so the stored name must stay as it was
  // for them to go on belonging to this entry.
  swapped.name = found->entry.name;
  swapped.case_bits = found->entry.case_bits;
  std::uint32_t old_first = found->entry.first_cluster;
  std::uint32_t slot = found->short_slot;
  encode_short_entry(
      swapped,
      std::span<std::uint8_t>(directory.slots).subspan(std::size_t{slot} * slot_bytes, slot_bytes));
  FatError written = write_slots(directory, slot, 1);
  // If the write failed, the medium may still hold the old entry, and its clusters must not be
  // given to another file.
  if (written == FatError::ok && old_first != 0) {
    free_chain(old_first);
  }
  return written;
}

FatError FatVolume::remove_file(std::string_view path) {
  if (!store_->writable()) {
    return FatError::read_only;
  }
  FatResult<Place> place = place_of(path);
  if (!place.ok()) {
    return place.error;
  }
  const FatEntry* found = place.value.found;
  if (found == nullptr) {
    // An empty name is the root, which is a directory and not a missing file.
    return place.value.name.empty() ? FatError::is_directory : FatError::not_found;
  }
  if (found->is_directory()) {
    return FatError::is_directory;
  }
  if ((found->entry.attributes & fat_attribute::read_only) != 0) {
    return FatError::access_denied;
  }
  FatEntry entry = *found;
  Directory directory = *place.value.directory;
  FatError deleted = delete_slots(directory, entry);
  // Freed only after the entry is gone. An empty file may have no cluster, and then there is
  // nothing to free.
  if (deleted == FatError::ok && entry.entry.first_cluster != 0) {
    free_chain(entry.entry.first_cluster);
  }
  return deleted;
}

FatError FatVolume::remove_directory(std::string_view path) {
  if (!store_->writable()) {
    return FatError::read_only;
  }
  FatResult<Place> place = place_of(path);
  if (!place.ok()) {
    return place.error;
  }
  const FatEntry* found = place.value.found;
  if (found == nullptr) {
    return place.value.name.empty() ? FatError::access_denied : FatError::not_found;
  }
  if (!found->is_directory()) {
    return FatError::not_directory;
  }
  FatResult<SharedDirectory> inside = load_directory(found->entry.first_cluster);
  if (!inside.ok()) {
    return inside.error;
  }
  // The test relies on the listing leaving out the `.` and `..` entries that make_directory() puts
  // in each new directory.
  if (!inside.value->listing.entries.empty()) {
    return FatError::not_empty;
  }
  FatEntry entry = *found;
  Directory directory = *place.value.directory;
  FatError deleted = delete_slots(directory, entry);
  // There is no test for cluster 0 here, since read_directory() accepts a directory entry only
  // with a data cluster.
  if (deleted == FatError::ok) {
    free_chain(entry.entry.first_cluster);
  }
  return deleted;
}

// Moves an entry by deleting it and adding it again under the new name; the file's clusters are
// not touched. An existing target is refused, which is where replace() differs.
FatError FatVolume::rename(std::string_view from, std::string_view to) {
  if (!store_->writable()) {
    return FatError::read_only;
  }
  FatResult<Place> source = place_of(from);
  if (!source.ok()) {
    return source.error;
  }
  if (source.value.found == nullptr) {
    return source.value.name.empty() ? FatError::access_denied : FatError::not_found;
  }
  FatResult<Place> target = place_of(to);
  if (!target.ok()) {
    return target.error;
  }
  if (target.value.name.empty() || !storable_name(target.value.name)) {
    return FatError::invalid_name;
  }
  // Directories are told apart by their first cluster, so two different spellings of one path
  // still count as the same.
  bool same_directory =
      source.value.directory->first_cluster == target.value.directory->first_cluster;
  const FatEntry moving = *source.value.found;
  // Only a change of case may find the file itself under its new name.
  if (target.value.found != nullptr &&
      !(same_directory && target.value.found->short_slot == moving.short_slot)) {
    return FatError::exists;
  }
  // A directory's `..` entry holds the first cluster of its parent. Nothing here rewrites it, so a
  // directory can be renamed only where it is.
  if (!same_directory && moving.is_directory()) {
    return FatError::access_denied;
  }
  // Within one directory both steps must edit the same copy. With two, the second write would
  // cache a version in which the old entry still exists.
  Directory from_directory = *source.value.directory;
  Directory other_directory = same_directory ? Directory() : *target.value.directory;
  Directory& to_directory = same_directory ? from_directory : other_directory;
  // The old entry goes before the new one is written: a stop between leaves lost clusters,
  // never two names for one chain.
  std::erase_if(to_directory.listing.short_names,
                [&](const ShortName& name) { return same_directory && name == moving.entry.name; });
  // The deleting overwrites first bytes in this copy, so the slots, long-name entries included,
  // are saved before it for putting back.
  std::size_t begin = std::size_t{moving.first_slot} * slot_bytes;
  std::size_t end = std::size_t{moving.short_slot + 1} * slot_bytes;
  std::vector<std::uint8_t> old_slots(from_directory.slots.begin() + begin,
                                      from_directory.slots.begin() + end);
  FatError deleted = delete_slots(from_directory, moving);
  if (deleted != FatError::ok) {
    return deleted;
  }
  // The moving file's own short name is no longer in the list when both directories are one, so
  // the new name may use that alias again.
  FatError added = add_entry(to_directory, target.value.name, moving.entry);
  if (added != FatError::ok) {
    // No entry for the new name: the old one is put back as it was.
    std::copy(old_slots.begin(), old_slots.end(), from_directory.slots.begin() + begin);
    write_slots(from_directory, moving.first_slot, moving.short_slot - moving.first_slot + 1);
  }
  return added;
}

// Like rename(), but an existing file at `to` gives way: its directory entry stays, with its name,
// and takes over the chain and other details of the file at `from`.
FatError FatVolume::replace(std::string_view from, std::string_view to) {
  if (!store_->writable()) {
    return FatError::read_only;
  }
  FatResult<Place> source = place_of(from);
  FatResult<Place> target = place_of(to);
  if (!source.ok() || !target.ok()) {
    return source.ok() ? target.error : source.error;
  }
  const FatEntry* older = target.value.found;
  const FatEntry* newer = source.value.found;
  bool same_directory =
      source.value.directory->first_cluster == target.value.directory->first_cluster;
  // Three cases go to rename(): no source, where it reports the error; no target, a plain move;
  // and both paths meaning one entry, a change of case.
  if (newer == nullptr || older == nullptr ||
      (same_directory && older->short_slot == newer->short_slot)) {
    return rename(from, to);
  }
  if (newer->is_directory() || older->is_directory()) {
    return FatError::is_directory;
  }
  if ((older->entry.attributes & fat_attribute::read_only) != 0) {
    return FatError::access_denied;
  }
  const FatEntry moving = *newer;
  const FatEntry replaced = *older;
  Directory from_directory = *source.value.directory;
  Directory other_directory = same_directory ? Directory() : *target.value.directory;
  Directory& to_directory = same_directory ? from_directory : other_directory;
  // The new file's own entry goes first: a stop then leaves its clusters lost and the older
  // file whole, never two entries on one chain.
  FatError deleted = delete_slots(from_directory, moving);
  if (deleted != FatError::ok) {
    return deleted;
  }
  ShortEntry swapped = moving.entry;
  // The entry keeps the older file's name in its stored form, so long-name entries before it still
  // match; everything else comes from the moved file.
  swapped.name = replaced.entry.name;
  swapped.case_bits = replaced.entry.case_bits;
  std::uint32_t slot = replaced.short_slot;
  encode_short_entry(swapped, std::span<std::uint8_t>(to_directory.slots)
                                  .subspan(std::size_t{slot} * slot_bytes, slot_bytes));
  FatError written = write_slots(to_directory, slot, 1);
  // The older file's chain is freed last, when no entry on the medium names it any more.
  if (written == FatError::ok && replaced.entry.first_cluster != 0) {
    free_chain(replaced.entry.first_cluster);
  }
  return written;
}

FatError FatVolume::make_directory(std::string_view path, std::uint16_t date, std::uint16_t time) {
  if (!store_->writable()) {
    return FatError::read_only;
  }
  FatResult<Place> place = place_of(path);
  if (!place.ok()) {
    return place.error;
  }
  if (place.value.name.empty() || place.value.found != nullptr) {
    return FatError::exists;
  }
  if (!storable_name(place.value.name)) {
    return FatError::invalid_name;
  }
  // The 0 says that there is no chain to link the new cluster to.
  FatResult<ClusterRun> run = allocate_run(1, 0);
  if (!run.ok()) {
    return run.error;
  }
  std::vector<std::uint8_t> cluster(geometry_.cluster_bytes(), 0);
  ShortEntry dot;
  dot.name = {'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  dot.attributes = fat_attribute::directory;
  dot.date = date;
  dot.time = time;
  dot.first_cluster = run.value.first;
  encode_short_entry(dot, std::span<std::uint8_t>(cluster).first(slot_bytes));
  ShortEntry dot_dot = dot;
  dot_dot.name[1] = '.';
  // The parent's first cluster, which is 0 when the parent is the root, as FAT has it.
  dot_dot.first_cluster = place.value.directory->first_cluster;
  encode_short_entry(dot_dot, std::span<std::uint8_t>(cluster).subspan(slot_bytes, slot_bytes));
  // A directory cached earlier under this cluster number would otherwise be served as the new one.
  forget(run.value.first);
  // The contents go first, then the table, then the entry in the parent, so an entry that can be
  // seen leads to a directory that is complete.
  FatError done = write_clusters(run.value.first, cluster);
  if (done == FatError::ok) {
    done = flush_table();
  }
  Directory directory = *place.value.directory;
  if (done == FatError::ok) {
    // `dot` serves as the new directory's own entry too: it has the attribute, date, time and
    // first cluster, and add_entry() replaces its name.
    done = add_entry(directory, place.value.name, dot);
  }
  if (done != FatError::ok) {
    table_.set(run.value.first, 0);
  }
  return done;
}

FatError FatVolume::set_date_time(std::string_view path, std::uint16_t date, std::uint16_t time) {
  if (!store_->writable()) {
    return FatError::read_only;
  }
  FatResult<Place> place = place_of(path);
  if (!place.ok()) {
    return place.error;
  }
  if (place.value.found == nullptr) {
    return place.value.name.empty() ? FatError::access_denied : FatError::not_found;
  }
  ShortEntry entry = place.value.found->entry;
  entry.date = date;
  entry.time = time;
  // Date and time are in the short entry alone, so one slot is written and any long-name entries
  // stay as they are.
  std::uint32_t slot = place.value.found->short_slot;
  Directory directory = *place.value.directory;
  encode_short_entry(
      entry,
      std::span<std::uint8_t>(directory.slots).subspan(std::size_t{slot} * slot_bytes, slot_bytes));
  return write_slots(directory, slot, 1);
}

FatError FatVolume::set_attributes(std::string_view path, std::uint8_t attributes) {
  if (!store_->writable()) {
    return FatError::read_only;
  }
  FatResult<Place> place = place_of(path);
  if (!place.ok()) {
    return place.error;
  }
  if (place.value.found == nullptr) {
    return place.value.name.empty() ? FatError::access_denied : FatError::not_found;
  }
  std::uint32_t slot = place.value.found->short_slot;
  Directory directory = *place.value.directory;
  // Byte 11 of a short entry holds its attributes. Changing it in place leaves the rest of the
  // slot as it was.
  std::uint8_t& stored = directory.slots[std::size_t{slot} * slot_bytes + 11];
  constexpr std::uint8_t settable = fat_attribute::read_only | fat_attribute::hidden |
                                    fat_attribute::system | fat_attribute::archive;
  // Only the four settable bits come from the caller. A directory given just read-only stays a
  // directory and loses its hidden, system and archive bits.
  stored = static_cast<std::uint8_t>((stored & ~settable) | (attributes & settable));
  return write_slots(directory, slot, 1);
}

// Walks all directories from the root, marks each cluster that an entry leads to, and frees those
// in use but not marked. Returns how many were freed. The table is changed only after the whole
// walk has succeeded, so an error on the way frees nothing, and the changes then wait for a flush.
FatResult<std::uint32_t> FatVolume::free_lost_clusters() {
  // A file being written has clusters that no entry names yet; they would look lost and be freed
  // under the writer.
  if (open_writers_ > 0) {
    return {FatError::busy};
  }
  // Indexed by cluster number, and data clusters start at 2, hence two places more than there are
  // clusters.
  std::vector<bool> reached(std::size_t{geometry_.cluster_count} + 2, false);
  std::vector<std::uint32_t> waiting = {0};
  while (!waiting.empty()) {
    FatResult<SharedDirectory> directory = load_directory(waiting.back());
    waiting.pop_back();
    if (!directory.ok()) {
      return {directory.error};
    }
    for (std::uint32_t cluster : directory.value->clusters) {
      reached[cluster] = true;
    }
    for (const FatEntry& found : directory.value->listing.entries) {
      std::uint32_t first = found.entry.first_cluster;
      if (first == 0 || (found.is_directory() && reached[first])) {
        // A directory reached twice (a loop of subdirectories) is walked once.
        continue;
      }
      if (found.is_directory()) {
        // Marked before it is walked, so a second entry for the same directory does not queue it
        // again.
        reached[first] = true;
        waiting.push_back(first);
        continue;
      }
      FatResult<std::vector<std::uint32_t>> clusters = chain(first, geometry_.cluster_count);
      if (!clusters.ok()) {
        return {clusters.error};
      }
      for (std::uint32_t cluster : clusters.value) {
        // A cluster two chains share, or one chain twice (a loop), is a damaged volume.
        if (reached[cluster]) {
          return {FatError::damaged};
        }
        reached[cluster] = true;
      }
    }
  }
  std::vector<std::uint32_t> lost;
  for (std::uint32_t cluster = 2; cluster < geometry_.cluster_count + 2; ++cluster) {
    std::uint32_t value = table_.get(cluster);
    // Free clusters need nothing, and bad ones must keep their mark or they would be given to
    // files.
    if (value != 0 && !table_.marks_bad(value) && !reached[cluster]) {
      lost.push_back(cluster);
    }
  }
  if (!lost.empty() && !store_->writable()) {
    return {FatError::read_only};
  }
  for (std::uint32_t cluster : lost) {
    forget(cluster);
    table_.set(cluster, 0);
  }
  return {FatError::ok, static_cast<std::uint32_t>(lost.size())};
}

// The table goes first, since its writes are among those the store must make lasting. If nothing
// was written since the last success, the store is not asked.
FatError FatVolume::sync() {
  FatError flushed = flush_table();
  if (flushed != FatError::ok) {
    return flushed;
  }
  if (!unsynced_) {
    return FatError::ok;
  }
  if (!store_->sync()) {
    return FatError::write_failed;
  }
  // Cleared only after the store has succeeded, so a failed sync is tried again by the next call.
  unsynced_ = false;
  return FatError::ok;
}

// Changes can wait in two places: written to the store but not synced, or still only in the table
// in memory.
bool FatVolume::has_unwritten_changes() const {
  return unsynced_ || !table_.changed_runs().empty();
}

// write_slots(), write_clusters() and flush_table() all write through here, which keeps
// `unsynced_` and the writeback count right.
bool FatVolume::write_store(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  // A write that fails may still have put part of its bytes on the medium.
  unsynced_ = true;
  if (!store_->write(offset, bytes)) {
    return false;
  }
  // The medium starts taking the copies while the next ones are read.
  written_since_writeback_ += bytes.size();
  // With writes of 64 KiB, every fourth one starts the writeback. This does not replace sync():
  // `unsynced_` stays set.
  if (written_since_writeback_ >= writeback_step) {
    store_->start_writeback();
    written_since_writeback_ = 0;
  }
  return true;
}

}  // namespace dos
