#include "dos/host/medium_walk.h"

#include <fcntl.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "dos/host/disk_interface.h"
#include "dos/host/owned_fd.h"

namespace dos {

namespace {

constexpr std::uint64_t entry_bytes = 32;
constexpr std::size_t long_name_piece = 13;

/// One directory on the way down: what is left to walk below it and who it is, so that the way
/// back up can be checked.
struct Level {
  std::vector<std::string> subdirectories;
  std::size_t next = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

/// Opens the directory `name` under `parent` (-1: a host path) without following a link.
OwnedFd open_directory(int parent, const std::string& name, int extra_flags) {
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra_flags;
  return OwnedFd(parent < 0 ? disks().open(name, flags, 0) : disks().open_at(parent, name, flags));
}

/// Reads every entry of `directory`: files are added to `use` at once, subdirectories kept to be
/// walked. `entries` receives the entries it holds. False when it could not be read whole.
bool read_level(int directory, const WalkRules& rules, Level& level, MediumUse& use,
                std::uint64_t& entries) {
  const std::optional<FileStatus> self = disks().status_of(directory);
  if (!self) {
    return false;
  }
  level.device = self->device;
  level.inode = self->inode;
  entries = 0;
  bool whole = true;
  const int read = disks().read_directory(directory, [&](std::string_view name) {
    if (!whole || name == "." || name == "..") {
      return;
    }
    const std::optional<FileStatus> info = disks().status_at(directory, std::string(name));
    if (!info) {
      whole = false;
      return;
    }
    // Links and special files are not the medium's own: they take neither room nor an entry.
    if (info->is_regular()) {
      use.used += whole_clusters(info->size, rules.cluster);
    } else if (info->is_directory()) {
      level.subdirectories.emplace_back(name);
    } else {
      return;
    }
    entries += entries_for_name(name);
  });
  return read == 0 && whole;
}

/// Goes from the directory `child` back to its parent, which must be the level recorded.
OwnedFd climb_to(int child, const Level& parent) {
  OwnedFd up = open_directory(child, "..", 0);
  if (!up.valid()) {
    return up;
  }
  const std::optional<FileStatus> info = disks().status_of(up.get());
  if (!info || info->device != parent.device || info->inode != parent.inode) {
    return OwnedFd();
  }
  return up;
}

}  // namespace

std::optional<std::uint64_t> directory_entries(const std::string& directory) {
  const OwnedFd open = open_directory(-1, directory, O_NOFOLLOW);
  Level level;
  MediumUse ignored;
  std::uint64_t entries = 0;
  if (!open.valid() || !read_level(open.get(), WalkRules{}, level, ignored, entries)) {
    return std::nullopt;
  }
  return entries;
}

std::uint64_t whole_clusters(std::uint64_t bytes, std::uint64_t cluster) {
  return (bytes + cluster - 1) / cluster * cluster;
}

std::uint64_t entries_for_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  const auto one_case_short = [](std::string_view part, std::size_t longest) {
    if (part.size() > longest) {
      return false;
    }
    bool upper = false;
    bool lower = false;
    for (const char c : part) {
      const auto byte = static_cast<unsigned char>(c);
      upper = upper || (c >= 'A' && c <= 'Z');
      lower = lower || (c >= 'a' && c <= 'z');
      const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || byte >= 0x80 ||
                           std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
      if (!allowed) {
        return false;
      }
    }
    return !(upper && lower);
  };
  if (!base.empty() && one_case_short(base, 8) && one_case_short(extension, 3)) {
    return 1;
  }
  return 1 + (name.size() + long_name_piece - 1) / long_name_piece;
}

std::uint64_t subdirectory_bytes(std::uint64_t entries, std::uint64_t cluster) {
  return whole_clusters((entries + 2) * entry_bytes, cluster);
}

std::optional<MediumUse> walk_medium(const std::string& root, const WalkRules& rules) {
  MediumUse use;
  OwnedFd current = open_directory(-1, root, 0);
  std::vector<Level> levels(1);
  if (!current.valid() || !read_level(current.get(), rules, levels.back(), use, use.root_entries)) {
    return std::nullopt;
  }
  // Only the directory being read is open: the levels above keep names, not descriptors.
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.subdirectories.size()) {
      levels.pop_back();
      if (!levels.empty() && !(current = climb_to(current.get(), levels.back())).valid()) {
        return std::nullopt;
      }
      continue;
    }
    const std::string& name = level.subdirectories[level.next++];
    current = open_directory(current.get(), name, O_NOFOLLOW);
    Level below;
    std::uint64_t entries = 0;
    if (!current.valid() || !read_level(current.get(), rules, below, use, entries)) {
      return std::nullopt;
    }
    if (rules.directories_take_room) {
      use.used += subdirectory_bytes(entries, rules.cluster);
    }
    levels.push_back(std::move(below));
  }
  return use;
}

}  // namespace dos
