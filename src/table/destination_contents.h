#ifndef DSPAN_TABLE_DESTINATION_CONTENTS_H_
#define DSPAN_TABLE_DESTINATION_CONTENTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "table/right_disk.h"

/// The destination on the disk in the drive, looked at through the directory search.
class DestinationContents : public DriveContents {
 public:
  /// `destination` as typed; `drive` its drive, 1 for A.
  DestinationContents(std::string destination, int drive)
      : destination_(std::move(destination)), drive_(drive) {}

  std::optional<dos::MediumIdentity> medium() const override;
  bool holds(std::string_view name, std::int32_t size) const override;
  /// Any file but directories, volume labels, empty files and the set's index.
  bool holds_any_file() const override;

 private:
  std::string destination_;
  int drive_;
};

#endif  // DSPAN_TABLE_DESTINATION_CONTENTS_H_
