#ifndef DSPAN_DOS_DISK_MEDIA_SETTINGS_H_
#define DSPAN_DOS_DISK_MEDIA_SETTINGS_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace dos {

/// Parses a medium size: digits with an optional K, M or G (powers of 1024); nothing when
/// malformed or too large.
std::optional<std::uint64_t> parse_medium_size(std::string_view text);

/// What a simulated medium is: how much it holds and how its directories take room.
struct MediumFormat {
  std::uint64_t capacity = 0;      ///< bytes its files and subdirectories may take
  std::uint64_t cluster = 512;     ///< every file takes whole clusters of this size
  std::uint64_t root_entries = 0;  ///< entries its root directory holds; 0 for no limit
  /// A subdirectory takes the clusters its entries fill, as on a FAT disk.
  bool directories_take_room = false;
};

/// A medium of a size (digits with an optional K, M or G) or of a floppy format (fd360, fd720,
/// fd1200, fd1440, fd2880, as a freshly formatted floppy of that kind); nothing when neither.
std::optional<MediumFormat> parse_medium(std::string_view text);

/// The medium DSPAN_DRIVE_<letter>_SIZE gives drive `letter`; nothing when unset, empty or not
/// a medium.
std::optional<MediumFormat> simulated_medium(char letter);

/// Ends the run with an error report naming the first DSPAN_DRIVE_<letter>_SIZE that is set to
/// something that is not a medium; an empty value is no medium and passes. Called before the run
/// changes anything.
void check_media_settings();

}  // namespace dos

#endif  // DSPAN_DOS_DISK_MEDIA_SETTINGS_H_
