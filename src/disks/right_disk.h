#ifndef DSPAN_DISKS_RIGHT_DISK_H_
#define DSPAN_DISKS_RIGHT_DISK_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "disks/set_disks.h"
#include "dos/disk/medium_identity.h"

/// What is in the drive, as the check of a requested disk looks at it.
class DriveContents {
 public:
  virtual ~DriveContents() = default;
  /// The medium in the drive; nothing when the drive holds none.
  virtual std::optional<dos::MediumIdentity> medium() const = 0;
  /// Whether the destination holds a file `name` of `size` bytes.
  virtual bool holds(std::string_view name, std::int32_t size) const = 0;
  /// Whether the destination holds any file a set could list.
  virtual bool holds_any_file() const = 0;
};

/// A file that must be on the requested disk: an outdated copy about to be deleted or renamed.
struct RequiredFile {
  std::string name;
  std::int32_t size = 0;
};

/// What the check makes of the disk in the drive.
struct DiskVerdict {
  enum class Kind {
    taken,          ///< it may be the disk asked for
    no_disk,        ///< the drive holds no medium
    other_disk,     ///< it is `other`, a disk the run used under that number
    not_that_disk,  ///< it holds none of the files the disk asked for holds, but others
    file_missing,   ///< the required file is not on it
  };
  Kind kind = Kind::taken;
  int other = 0;

  bool operator==(const DiskVerdict&) const = default;
};

/// Whether two readings name one medium: a FAT serial on both sides decides alone (a stick
/// put in again may get another device); otherwise the device, the root and the filesystem
/// must all agree.
bool same_medium(const dos::MediumIdentity& a, const dos::MediumIdentity& b);

/// Whether the disk in the drive may be taken as disk `wanted`. It is another disk of the set
/// when its medium is the one taken as that disk and its contents agree: it still holds every
/// file the run knows there, or, for one left empty, it holds none. It is not `wanted` when the
/// run knows files there and the disk holds none of them but others.
DiskVerdict judge_disk(const SetDisks& known, int wanted, const DriveContents& drive,
                       const RequiredFile* required = nullptr);

/// The disk already listed whose medium is `medium` and whose listing is `listing` exactly
/// (names, sizes, dates): the same disk read again. 0 when there is none.
int disk_listed_already(const SetDisks& listed, const std::optional<dos::MediumIdentity>& medium,
                        const KnownFiles& listing);

#endif  // DSPAN_DISKS_RIGHT_DISK_H_
