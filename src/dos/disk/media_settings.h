#ifndef DSPAN_DOS_DISK_MEDIA_SETTINGS_H_
#define DSPAN_DOS_DISK_MEDIA_SETTINGS_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace dos {

/// Parses a medium size: digits with an optional K, M or G (powers of 1024); nothing when
/// malformed or too large.
std::optional<std::uint64_t> parse_medium_size(std::string_view text);

/// The capacity DSPAN_DRIVE_<letter>_SIZE gives drive `letter`: digits with an optional K, M or
/// G (powers of 1024); nothing when unset or not such a number.
std::optional<std::uint64_t> simulated_capacity(char letter);

/// Ends the run with an error report naming the first DSPAN_DRIVE_<letter>_SIZE that is set to
/// something that is not a medium; an empty value is no medium and passes. Called before the run
/// changes anything.
void check_media_settings();

}  // namespace dos

#endif  // DSPAN_DOS_DISK_MEDIA_SETTINGS_H_
