#include "dos/disk/media.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "dos/disk/drives.h"
#include "dos/disk/media_settings.h"

namespace dos {

namespace {

constexpr std::uint64_t cluster = 512;

/// What a walk found on a simulated medium, kept until the medium may have changed.
struct MeasuredMedium {
  std::string root;
  std::uint64_t used = 0;
};

std::array<std::optional<MeasuredMedium>, 26> measured_media;

std::uint64_t clusters_of(std::uint64_t size) {
  return (size + cluster - 1) / cluster * cluster;
}

std::uint64_t used_below(int directory_fd) {
  DIR* directory = fdopendir(directory_fd);
  if (directory == nullptr) {
    close(directory_fd);
    return 0;
  }
  std::uint64_t used = 0;
  while (const dirent* entry = readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    struct stat info {};
    // Links are not followed: only the files the medium itself holds take its space.
    if (fstatat(dirfd(directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    if (S_ISREG(info.st_mode)) {
      used += clusters_of(static_cast<std::uint64_t>(info.st_size));
    } else if (S_ISDIR(info.st_mode)) {
      const int sub =
          openat(dirfd(directory), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) {
        used += used_below(sub);
      }
    }
  }
  closedir(directory);
  return used;
}

std::uint64_t measure_used(const std::string& root) {
  const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd < 0 ? 0 : used_below(fd);
}

std::uint64_t host_free_bytes(const std::string& path) {
  struct statvfs info {};
  if (statvfs(path.c_str(), &info) != 0) {
    return 0;
  }
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

std::size_t index_of(char letter) {
  return static_cast<std::size_t>((letter | 0x20) - 'a');
}

/// The measured medium of drive `letter`, walked when not yet measured or when the drive now
/// has another root.
MeasuredMedium& measured(char letter, const std::string& root) {
  std::optional<MeasuredMedium>& slot = measured_media[index_of(letter)];
  if (!slot || slot->root != root) {
    slot = MeasuredMedium{root, measure_used(root)};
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

std::uint64_t drive_free_bytes(char letter, const std::string& root) {
  const std::uint64_t host_free = host_free_bytes(root);
  const std::optional<std::uint64_t> capacity = simulated_capacity(letter);
  if (!capacity) {
    return host_free;
  }
  const std::uint64_t used = measured(letter, root).used;
  const std::uint64_t left = *capacity > used ? *capacity - used : 0;
  return std::min(host_free, left);
}

std::uint64_t room_for_append(const std::string& host_path, std::uint64_t size,
                              std::uint64_t wanted) {
  std::uint64_t room = wanted;
  for_each_medium_holding(host_path, [&](char letter, const std::string& root,
                                         std::uint64_t capacity) {
    const std::uint64_t used = measured(letter, root).used;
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
