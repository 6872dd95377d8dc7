#include "dos/host/media.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "dos/disk/media_settings.h"
#include "dos/disk/paths.h"
#include "dos/host/disk_interface.h"
#include "dos/host/drive_mapping.h"
#include "dos/host/host_names.h"
#include "dos/host/medium_walk.h"

namespace dos {

namespace {

/// A subdirectory the run has made or removed entries in since the medium was measured.
struct Subdirectory {
  std::uint64_t entries = 0;
  std::uint64_t held = 0;  ///< bytes it takes; a FAT directory keeps what it once grew to
};

/// What a walk found on a simulated medium, kept until the medium may have changed, with the
/// run's own writes accounted since.
struct MeasuredMedium {
  std::string root;
  MediumFormat format;
  std::uint64_t used = 0;
  std::uint64_t root_entries = 0;
  bool complete = true;  ///< false when the walk could not see the whole tree
  std::map<std::string, Subdirectory> subdirectories;
};

/// The measured media: every simulated drive's, kept from one key wait to the next.
std::array<std::optional<MeasuredMedium>, 26> measured_media;

std::uint64_t host_free_bytes(const std::string& path) {
  // A filesystem that cannot say has no room to offer.
  return disks().free_bytes(path).value_or(0);
}

/// The measured medium of drive `letter`, walked when not yet measured or when the drive now
/// has another root.
MeasuredMedium& measured(char letter, const std::string& root, const MediumFormat& format) {
  std::optional<MeasuredMedium>& slot = measured_media[*drive_index(letter)];
  if (!slot || slot->root != root) {
    const std::optional<MediumUse> use =
        walk_medium(root, WalkRules{format.cluster, format.directories_take_room});
    slot = MeasuredMedium{
        root, format, use ? use->used : 0, use ? use->root_entries : 0, use.has_value(), {}};
  }
  return *slot;
}

/// The measured medium of drive `letter` when it has been measured on `root` already.
MeasuredMedium* measured_already(char letter, const std::string& root) {
  std::optional<MeasuredMedium>& slot = measured_media[*drive_index(letter)];
  return slot && slot->root == root && slot->complete ? &*slot : nullptr;
}

/// Calls `action(letter, root, format)` for every simulated drive whose root holds the file (of
/// drive `only` alone, when given).
template <typename Action>
void for_each_medium_holding(const std::string& host_path, Action action, char only = '\0') {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (only != '\0' && letter != only) {
      continue;
    }
    const std::optional<MediumFormat> format = simulated_medium(letter);
    if (!format) {
      continue;
    }
    const std::optional<std::string> root = drive_root(letter);
    if (root && lies_below(host_path, *root)) {
      action(letter, *root, *format);
    }
  }
}

/// The directory holding `host_path`, without the slashes a path may repeat.
std::string directory_of(const std::string& host_path) {
  std::string directory = parent_directory(host_path);
  while (directory.size() > 1 && directory.back() == '/') {
    directory.pop_back();
  }
  return directory;
}

/// The state of subdirectory `directory`, read when the run first changes it; `pending` entries
/// of the change at hand are already (or, below 0, no longer) among what a read finds.
Subdirectory& subdirectory(MeasuredMedium& medium, const std::string& directory,
                           std::int64_t pending) {
  auto found = medium.subdirectories.find(directory);
  if (found == medium.subdirectories.end()) {
    const std::int64_t listed = static_cast<std::int64_t>(directory_entries(directory).value_or(0));
    const auto before = static_cast<std::uint64_t>(std::max<std::int64_t>(listed - pending, 0));
    // The walk counted it at that size; the change at hand is accounted by the caller.
    const Subdirectory state{before, subdirectory_bytes(before, medium.format.cluster)};
    found = medium.subdirectories.emplace(directory, state).first;
  }
  return found->second;
}

std::uint64_t free_on(const MeasuredMedium& medium) {
  return medium.format.capacity > medium.used ? medium.format.capacity - medium.used : 0;
}

/// Whether an entry the walk counts stands at `host_path`: a file or a directory.
bool exists(const std::string& host_path) {
  const std::optional<FileStatus> info = disks().status(host_path, Links::not_followed);
  return info && (info->is_regular() || info->is_directory());
}

}  // namespace

std::optional<std::uint64_t> drive_free_bytes(char letter, const std::string& root) {
  const std::uint64_t host_free = host_free_bytes(root);
  const std::optional<MediumFormat> format = simulated_medium(letter);
  if (!format) {
    return host_free;
  }
  const MeasuredMedium& medium = measured(letter, root, *format);
  if (!medium.complete) {
    return std::nullopt;
  }
  return std::min(host_free, free_on(medium));
}

std::uint64_t room_for_append(const std::string& host_path, std::uint64_t size,
                              std::uint64_t wanted) {
  std::uint64_t room = wanted;
  for_each_medium_holding(
      host_path, [&](char letter, const std::string& root, const MediumFormat& format) {
        const MeasuredMedium& medium = measured(letter, root, format);
        if (!medium.complete) {
          // A medium not measured whole takes nothing: its free space is not known.
          room = 0;
          return;
        }
        const std::uint64_t cluster = format.cluster;
        const std::uint64_t own = whole_clusters(size, cluster);
        const std::uint64_t others = medium.used > own ? medium.used - own : 0;
        // The file may grow to the last whole cluster the capacity still holds.
        const std::uint64_t largest =
            format.capacity > others ? (format.capacity - others) / cluster * cluster : 0;
        const std::uint64_t fits = largest > size ? largest - size : 0;
        room = std::min(room, fits);
      });
  return room;
}

void note_file_resized(const std::string& host_path, std::uint64_t old_size,
                       std::uint64_t new_size) {
  for_each_medium_holding(
      host_path, [&](char letter, const std::string& root, const MediumFormat& format) {
        // A medium not measured yet will be walked when next asked, and the walk sees the change.
        MeasuredMedium* medium = measured_already(letter, root);
        if (medium == nullptr) {
          return;
        }
        const std::uint64_t old_bytes = whole_clusters(old_size, format.cluster);
        medium->used = medium->used - std::min(medium->used, old_bytes) +
                       whole_clusters(new_size, format.cluster);
      });
}

bool room_for_entry(const std::string& host_path) {
  return room_for_entry_on_drive('\0', host_path);
}

bool room_for_entry_on_drive(char letter_wanted, const std::string& host_path) {
  bool room = true;
  // Looked up only on a simulated medium: on the host's own disk every name has room.
  std::optional<bool> there;
  const char only = letter_wanted == '\0' ? '\0' : static_cast<char>(letter_wanted & ~0x20);
  for_each_medium_holding(
      host_path,
      [&](char letter, const std::string& root, const MediumFormat& format) {
        if (!there) {
          there = exists(host_path);
        }
        if (*there) {
          return;
        }
        MeasuredMedium& medium = measured(letter, root, format);
        if (!medium.complete) {
          room = false;
          return;
        }
        const std::uint64_t entries = entries_for_name(last_component(host_path));
        const std::string directory = directory_of(host_path);
        if (directory == root) {
          room = room &&
                 (format.root_entries == 0 || medium.root_entries + entries <= format.root_entries);
        } else if (format.directories_take_room) {
          // A subdirectory that must grow needs a free cluster for it.
          const Subdirectory& state = subdirectory(medium, directory, 0);
          const std::uint64_t grown = subdirectory_bytes(state.entries + entries, format.cluster);
          room = room && (grown <= state.held || grown - state.held <= free_on(medium));
        }
      },
      only);
  return room;
}

void note_entry_added(const std::string& host_path) {
  for_each_medium_holding(host_path, [&](char letter, const std::string& root,
                                         const MediumFormat& format) {
    MeasuredMedium* medium = measured_already(letter, root);
    if (medium == nullptr) {
      return;
    }
    const std::optional<FileStatus> info = disks().status(host_path, Links::not_followed);
    const bool is_directory = info && info->is_directory();
    const std::uint64_t entries = entries_for_name(last_component(host_path));
    const std::string directory = directory_of(host_path);
    if (directory == root) {
      medium->root_entries += entries;
    } else if (format.directories_take_room) {
      Subdirectory& state = subdirectory(*medium, directory, static_cast<std::int64_t>(entries));
      state.entries += entries;
      const std::uint64_t grown = subdirectory_bytes(state.entries, format.cluster);
      if (grown > state.held) {
        medium->used += grown - state.held;
        state.held = grown;
      }
    }
    if (is_directory && format.directories_take_room) {
      const std::uint64_t empty = subdirectory_bytes(0, format.cluster);
      medium->used += empty;
      medium->subdirectories[host_path] = Subdirectory{0, empty};
    }
  });
}

void note_entry_removed(const std::string& host_path) {
  for_each_medium_holding(host_path, [&](char letter, const std::string& root,
                                         const MediumFormat& format) {
    MeasuredMedium* medium = measured_already(letter, root);
    if (medium == nullptr) {
      return;
    }
    const std::uint64_t entries = entries_for_name(last_component(host_path));
    const std::string directory = directory_of(host_path);
    if (directory == root) {
      medium->root_entries -= std::min(medium->root_entries, entries);
    } else if (format.directories_take_room) {
      // The directory keeps its clusters; the entries freed are used again by later files.
      Subdirectory& state = subdirectory(*medium, directory, -static_cast<std::int64_t>(entries));
      state.entries -= std::min(state.entries, entries);
    }
  });
}

void forget_measured_media() {
  for (std::optional<MeasuredMedium>& slot : measured_media) {
    slot.reset();
  }
}

}  // namespace dos
