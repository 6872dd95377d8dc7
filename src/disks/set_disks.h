#ifndef DSPAN_DISKS_SET_DISKS_H_
#define DSPAN_DISKS_SET_DISKS_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "dos/disk/medium_identity.h"

/// A file the run knows a disk holds. The date and time are known only of what log mode read.
struct KnownFile {
  std::int32_t size = 0;
  std::uint16_t date = 0;  ///< packed, 0 when not known
  std::uint16_t time = 0;  ///< packed, 0 when not known

  bool operator==(const KnownFile&) const = default;
};

/// The files of one disk by their names on it.
using KnownFiles = std::map<std::string, KnownFile, std::less<>>;

/// What the run knows of one disk number of the set.
struct KnownDisk {
  /// The medium last taken as this disk in this run; nothing while it has not been in the drive.
  std::optional<dos::MediumIdentity> medium;
  /// What the run put or found there: the old index's lines for it, the copies made there, with
  /// the renames and deletions the run made there applied.
  KnownFiles files;
};

/// What the run knows of each disk of the set. Nothing of it is written on the disks: it is
/// learnt from the old index, from the run's own copies, renames and deletions, and from the
/// media taken as each disk.
class SetDisks {
 public:
  void note_file(int disk, std::string_view name, KnownFile file);
  void note_removed(int disk, std::string_view name);
  void note_renamed(int disk, std::string_view from, std::string_view to);
  /// The medium in the drive was taken as disk `disk`.
  void note_medium(int disk, const dos::MediumIdentity& medium);

  /// What is known of disk `disk`; nothing when the run knows nothing of it.
  const KnownDisk* find(int disk) const;
  const std::map<int, KnownDisk>& disks() const { return disks_; }

 private:
  std::map<int, KnownDisk> disks_;
};

#endif  // DSPAN_DISKS_SET_DISKS_H_
