#ifndef DSPAN_DOS_DISK_MEDIUM_IDENTITY_H_
#define DSPAN_DOS_DISK_MEDIUM_IDENTITY_H_

#include <cstdint>
#include <optional>

namespace dos {

/// Which medium is in a drive, as far as the host tells. No part of it alone names a medium:
/// two sticks put one after the other into one port can share the device number, a FAT root's
/// inode is always 1, and a directory re-pointed by a link keeps its device.
struct MediumIdentity {
  std::uint64_t device = 0;      ///< the device of the root as resolved
  std::uint64_t root_inode = 0;  ///< the inode of the root as resolved
  std::uint64_t filesystem_id = 0;
  std::optional<std::uint32_t> volume_serial;  ///< a FAT volume's serial number

  bool operator==(const MediumIdentity&) const = default;
};

/// The medium in drive `drive` (1 for A) now; nothing when the drive is not there. The medium
/// can change only while a key is awaited, so one reading after each key wait holds until the
/// next one.
std::optional<MediumIdentity> medium_in_drive(int drive);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_MEDIUM_IDENTITY_H_
