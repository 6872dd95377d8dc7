#ifndef DSPAN_DOS_HOST_MEDIUM_WALK_H_
#define DSPAN_DOS_HOST_MEDIUM_WALK_H_

#include <cstdint>
#include <optional>
#include <string>

namespace dos {

/// How a walk counts what a medium's files and directories take.
struct WalkRules {
  std::uint64_t cluster = 512;         ///< every file takes whole clusters of this size
  bool directories_take_room = false;  ///< a subdirectory takes the clusters its entries fill
};

/// What the files and directories under a medium's root take.
struct MediumUse {
  std::uint64_t used = 0;          ///< bytes, in whole clusters
  std::uint64_t root_entries = 0;  ///< directory entries the root holds
};

/// Walks the whole tree under `root`, following no links, with a bounded number of open
/// descriptors and no recursion, however deep the tree. Nothing when the walk cannot complete:
/// a figure from part of the tree would be wrong.
std::optional<MediumUse> walk_medium(const std::string& root, const WalkRules& rules);

/// The directory entries the files and subdirectories of `directory` take (the directory
/// itself only, nothing below it); nothing when it cannot be read.
std::optional<std::uint64_t> directory_entries(const std::string& directory);

/// `bytes` rounded up to whole clusters of `cluster` bytes.
std::uint64_t whole_clusters(std::uint64_t bytes, std::uint64_t cluster);

/// The directory entries `name` takes on a FAT medium: one for a short name in one case, more
/// for a long name, which is kept in pieces of 13 characters beside its short name.
std::uint64_t entries_for_name(std::string_view name);

/// The bytes a subdirectory of `entries` entries takes: 32 for each, two more for "." and "..",
/// in whole clusters.
std::uint64_t subdirectory_bytes(std::uint64_t entries, std::uint64_t cluster);

}  // namespace dos

#endif  // DSPAN_DOS_HOST_MEDIUM_WALK_H_
