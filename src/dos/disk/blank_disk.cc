/*
 * Works out by bookkeeping alone how much room a destination has on an empty simulated disk.
 * `make_destination` charges the directories of the path, and the last one made, or the root if
 * there is none, becomes the parent of files added later. Directory growth and file data draw on
 * the same `used_` total, from which the free space is derived.
 */
#include "dos/disk/blank_disk.h"

#include <algorithm>

#include "dos/disk/free_space.h"
#include "dos/host/medium_walk.h"

namespace dos {

namespace {

/// The directory names of `destination` below its drive, outermost first.
std::vector<std::string> destination_directories(std::string_view destination) {
  // For "A:\SETS\.\X" the result is SETS and X: the drive, the empty name before the first
  // separator and the "." are dropped.
  if (destination.size() >= 2 && destination[1] == ':')
    destination.remove_prefix(2);
  std::vector<std::string> names;
  while (!destination.empty()) {
    const std::size_t end = std::min(destination.find_first_of("\\/"), destination.size());
    const std::string_view name = destination.substr(0, end);
    if (!name.empty() && name != ".")
      names.emplace_back(name);
    destination.remove_prefix(std::min(end + 1, destination.size()));
  }
  return names;
}

}  // namespace

bool BlankDisk::make_destination(std::string_view destination) {
  for (const std::string& name : destination_directories(destination)) {
    // Fetched anew for each name, because the `push_back` below may move the elements and leave an
    // older pointer dangling.
    Directory* parent = directories_.empty() ? nullptr : &directories_.back();
    const std::uint64_t entries = entries_for_name(name);
    // On false, the directories already made stay charged.
    if (!room_in(parent, entries))
      return false;
    add_entry(parent, entries);
    const std::uint64_t empty =
        format_.directories_take_room ? subdirectory_bytes(0, format_.cluster) : 0;
    used_ += empty;
    directories_.push_back(Directory{0, empty});
  }
  return true;
}

std::uint32_t BlankDisk::free_space() const {
  const FreeSpace counts = free_space_counts(free_bytes(), format_.cluster);
  // Multiplies the reported counts instead of returning `free_bytes`, so the result is a whole
  // number of clusters.
  return static_cast<std::uint32_t>(counts.available_clusters) *
         static_cast<std::uint32_t>(counts.sectors_per_cluster) *
         static_cast<std::uint32_t>(counts.bytes_per_sector);
}

bool BlankDisk::room_for_entry(std::string_view name) const {
  return room_in(directories_.empty() ? nullptr : &directories_.back(), entries_for_name(name));
}

bool BlankDisk::add_file(std::string_view name, std::uint64_t size) {
  if (!room_for_entry(name))
    return false;
  // The bytes go out before the copy takes its name, as they do on a simulated medium.
  const std::uint64_t clusters = whole_clusters(size, format_.cluster);
  // Only whole clusters can be used: with 10000 bytes free and clusters of 4096, the limit is
  // 8192.
  if (clusters > free_bytes() / format_.cluster * format_.cluster)
    return false;
  used_ += clusters;
  add_entry(directories_.empty() ? nullptr : &directories_.back(), entries_for_name(name));
  return true;
}

std::uint64_t BlankDisk::free_bytes() const {
  // The values are unsigned, so a `used_` above the capacity must give 0 instead of wrapping to a
  // huge number.
  return format_.capacity > used_ ? format_.capacity - used_ : 0;
}

bool BlankDisk::room_in(const Directory* directory, std::uint64_t entries) const {
  // A `root_entries` of 0 means no limit. With 111 of 112 entries used, one more fits but two do
  // not.
  if (directory == nullptr)
    return format_.root_entries == 0 || root_entries_ + entries <= format_.root_entries;
  if (!format_.directories_take_room)
    return true;
  // A directory that must grow needs a free cluster for it.
  const std::uint64_t grown = subdirectory_bytes(directory->entries + entries, format_.cluster);
  // The first test also keeps the subtraction from wrapping when the directory already holds
  // enough.
  return grown <= directory->held || grown - directory->held <= free_bytes();
}

void BlankDisk::add_entry(Directory* directory, std::uint64_t entries) {
  if (directory == nullptr) {
    root_entries_ += entries;
    return;
  }
  if (!format_.directories_take_room)
    return;
  directory->entries += entries;
  const std::uint64_t grown = subdirectory_bytes(directory->entries, format_.cluster);
  // Only the growth is charged, since `held` was already counted in `used_`.
  if (grown > directory->held) {
    used_ += grown - directory->held;
    directory->held = grown;
  }
}

std::optional<std::uint32_t> empty_disk_room(std::string_view destination) {
  if (destination.empty())
    return std::nullopt;
  // Clearing bit 0x20 turns a lower-case drive letter into upper case, 'a' (0x61) into 'A' (0x41).
  const std::optional<MediumFormat> format = simulated_medium(destination.front() & ~0x20);
  if (!format)
    return std::nullopt;
  BlankDisk disk(*format);
  disk.make_destination(destination);
  return disk.free_space();
}

}  // namespace dos
