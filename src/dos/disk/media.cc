#include "dos/disk/media.h"

#include <algorithm>
#include <array>

#include "dos/disk/disk_interface.h"
#include "dos/disk/drives.h"
#include "dos/disk/media_settings.h"
#include "dos/disk/medium_walk.h"

namespace dos {

namespace {

constexpr std::uint64_t cluster = 512;

/// What a walk found on a simulated medium, kept until the medium may have changed.
struct MeasuredMedium {
  std::string root;
  std::uint64_t used = 0;
  bool complete = true;  ///< false when the walk could not see the whole tree
};

std::array<std::optional<MeasuredMedium>, 26> measured_media;

std::uint64_t clusters_of(std::uint64_t size) {
  return whole_clusters(size, cluster);
}

/// What the files under `root` take; nothing when the walk could not complete.
std::optional<std::uint64_t> measure_used(const std::string& root) {
  const std::optional<MediumUse> use = walk_medium(root, WalkRules{cluster, false});
  if (!use) {
    return std::nullopt;
  }
  return use->used;
}

std::uint64_t host_free_bytes(const std::string& path) {
  // A filesystem that cannot say has no room to offer.
  return disk_interface().free_bytes(path).value_or(0);
}

std::size_t index_of(char letter) {
  return static_cast<std::size_t>((letter | 0x20) - 'a');
}

/// The measured medium of drive `letter`, walked when not yet measured or when the drive now
/// has another root.
MeasuredMedium& measured(char letter, const std::string& root) {
  std::optional<MeasuredMedium>& slot = measured_media[index_of(letter)];
  if (!slot || slot->root != root) {
    const std::optional<std::uint64_t> used = measure_used(root);
    slot = MeasuredMedium{root, used.value_or(0), used.has_value()};
  }
  return *slot;
}

bool lies_under(const std::string& host_path, const std::string& root) {
  if (root == "/") {
    return !host_path.empty() && host_path.front() == '/';
  }
  return host_path.size() > root.size() && host_path.compare(0, root.size(), root) == 0 &&
         host_path[root.size()] == '/';
}

/// Calls `action(letter, root, capacity)` for every simulated drive whose root holds the file.
template <typename Action>
void for_each_medium_holding(const std::string& host_path, Action action) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::optional<std::uint64_t> capacity = simulated_capacity(letter);
    if (!capacity) {
      continue;
    }
    const std::optional<std::string> root = drive_root(letter);
    if (root && lies_under(host_path, *root)) {
      action(letter, *root, *capacity);
    }
  }
}

}  // namespace

std::optional<std::uint64_t> drive_free_bytes(char letter, const std::string& root) {
  const std::uint64_t host_free = host_free_bytes(root);
  const std::optional<std::uint64_t> capacity = simulated_capacity(letter);
  if (!capacity) {
    return host_free;
  }
  const MeasuredMedium& medium = measured(letter, root);
  if (!medium.complete) {
    return std::nullopt;
  }
  const std::uint64_t used = medium.used;
  const std::uint64_t left = *capacity > used ? *capacity - used : 0;
  return std::min(host_free, left);
}

std::uint64_t room_for_append(const std::string& host_path, std::uint64_t size,
                              std::uint64_t wanted) {
  std::uint64_t room = wanted;
  for_each_medium_holding(host_path, [&](char letter, const std::string& root,
                                         std::uint64_t capacity) {
    const MeasuredMedium& medium = measured(letter, root);
    if (!medium.complete) {
      // A medium not measured whole takes nothing: its free space is not known.
      room = 0;
      return;
    }
    const std::uint64_t used = medium.used;
    const std::uint64_t own = clusters_of(size);
    const std::uint64_t others = used > own ? used - own : 0;
    // The file may grow to the last whole cluster the capacity still holds.
    const std::uint64_t largest = capacity > others ? (capacity - others) / cluster * cluster : 0;
    const std::uint64_t fits = largest > size ? largest - size : 0;
    room = std::min(room, fits);
  });
  return room;
}

void note_file_resized(const std::string& host_path, std::uint64_t old_size,
                       std::uint64_t new_size) {
  for_each_medium_holding(host_path, [&](char letter, const std::string& root, std::uint64_t) {
    std::optional<MeasuredMedium>& slot = measured_media[index_of(letter)];
    // A medium not measured yet will be walked when next asked, and the walk sees the change.
    if (!slot || slot->root != root) {
      return;
    }
    const std::uint64_t without = slot->used - std::min(slot->used, clusters_of(old_size));
    slot->used = without + clusters_of(new_size);
  });
}

void forget_measured_media() {
  for (std::optional<MeasuredMedium>& slot : measured_media) {
    slot.reset();
  }
}

}  // namespace dos
