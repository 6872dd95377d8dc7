#ifndef DSPAN_DISKS_DRIVE_CONTENTS_H_
#define DSPAN_DISKS_DRIVE_CONTENTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "disks/right_disk.h"

/// The destination on the disk in the drive, looked at through the directory search.
class DestinationContents : public DriveContents {
 public:
  /// `destination` as typed; `drive` its drive, 1 for A. With `names_only` a file counts as
  /// held by its name whatever its size: a copy that changed is what a check or a restore is
  /// there to find.
  DestinationContents(std::string destination, int drive, bool names_only = false)
      : destination_(std::move(destination)), drive_(drive), names_only_(names_only) {}

  std::optional<dos::MediumIdentity> medium() const override;
  bool holds(std::string_view name, std::int32_t size) const override;
  /// Any file but directories, volume labels, empty files and the set's index.
  bool holds_any_file() const override;

 private:
  std::string destination_;
  int drive_;
  bool names_only_;
};

#endif  // DSPAN_DISKS_DRIVE_CONTENTS_H_
