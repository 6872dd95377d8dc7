#include "dos/disk/medium_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <memory>
#include <string_view>
#include <vector>

namespace dos {

namespace {

constexpr std::uint64_t entry_bytes = 32;
constexpr std::size_t long_name_piece = 13;

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};
using OpenDirectory = std::unique_ptr<DIR, DirectoryCloser>;

/// One directory on the way down: what is left to walk below it and who it is, so that the way
/// back up can be checked.
struct Level {
  std::vector<std::string> subdirectories;
  std::size_t next = 0;
  dev_t device = 0;
  ino_t inode = 0;
};

/// Opens the directory `name` under `parent` (-1: a host path) without following a link.
OpenDirectory open_directory(int parent, const char* name, int extra_flags) {
  const int fd = parent < 0
                     ? open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra_flags)
                     : openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra_flags);
  if (fd < 0) {
    return nullptr;
  }
  OpenDirectory directory(fdopendir(fd));
  if (!directory) {
    close(fd);
  }
  return directory;
}

/// Reads every entry of `directory`: files are added to `use` at once, subdirectories kept to be
/// walked. `entries` receives the entries it holds. False when it could not be read whole.
bool read_level(DIR* directory, const WalkRules& rules, Level& level, MediumUse& use,
                std::uint64_t& entries) {
  struct stat self {};
  if (fstat(dirfd(directory), &self) != 0) {
    return false;
  }
  level.device = self.st_dev;
  level.inode = self.st_ino;
  entries = 0;
  errno = 0;
  while (const dirent* entry = readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    struct stat info {};
    if (fstatat(dirfd(directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return false;
    }
    // Links and special files are not the medium's own: they take neither room nor an entry.
    if (S_ISREG(info.st_mode)) {
      use.used += whole_clusters(static_cast<std::uint64_t>(info.st_size), rules.cluster);
    } else if (S_ISDIR(info.st_mode)) {
      level.subdirectories.emplace_back(name);
    } else {
      continue;
    }
    entries += entries_for_name(name);
    errno = 0;
  }
  return errno == 0;
}

/// Goes from the directory `child` back to its parent, which must be the level recorded.
OpenDirectory climb_to(DIR* child, const Level& parent) {
  OpenDirectory up = open_directory(dirfd(child), "..", 0);
  struct stat info {};
  if (!up || fstat(dirfd(up.get()), &info) != 0 || info.st_dev != parent.device ||
      info.st_ino != parent.inode) {
    return nullptr;
  }
  return up;
}

}  // namespace

std::optional<std::uint64_t> directory_entries(const std::string& directory) {
  OpenDirectory open = open_directory(-1, directory.c_str(), O_NOFOLLOW);
  Level level;
  MediumUse ignored;
  std::uint64_t entries = 0;
  if (!open || !read_level(open.get(), WalkRules{}, level, ignored, entries)) {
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
  OpenDirectory current = open_directory(-1, root.c_str(), 0);
  std::vector<Level> levels(1);
  if (!current || !read_level(current.get(), rules, levels.back(), use, use.root_entries)) {
    return std::nullopt;
  }
  // Only the directory being read is open: the levels above keep names, not descriptors.
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.subdirectories.size()) {
      levels.pop_back();
      if (!levels.empty() && !(current = climb_to(current.get(), levels.back()))) {
        return std::nullopt;
      }
      continue;
    }
    const std::string& name = level.subdirectories[level.next++];
    current = open_directory(dirfd(current.get()), name.c_str(), O_NOFOLLOW);
    Level below;
    std::uint64_t entries = 0;
    if (!current || !read_level(current.get(), rules, below, use, entries)) {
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
