#ifndef DSPAN_DOS_HOST_DRIVE_SETTINGS_H_
#define DSPAN_DOS_HOST_DRIVE_SETTINGS_H_

#include <optional>
#include <string>

namespace dos {

/// What the environment says of one drive: DSPAN_DRIVE_<letter> and DSPAN_DRIVE_<letter>_SIZE.
struct DriveSettings {
  std::optional<std::string> root;  ///< nothing when the variable is unset
  std::optional<std::string> size;  ///< nothing when the variable is unset
};

/// The settings of drive `letter` (A..Z, either case), read at the drive's first use after the
/// start and after each key wait, and kept until the next; nothing for a character that is no
/// drive letter.
const DriveSettings* drive_settings(char letter);

/// Called after every key wait (and by a test that changes the variables): each drive's settings
/// are read again at its next use.
void forget_drive_settings();

}  // namespace dos

#endif  // DSPAN_DOS_HOST_DRIVE_SETTINGS_H_
