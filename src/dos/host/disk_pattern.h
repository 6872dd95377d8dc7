#ifndef DSPAN_DOS_HOST_DISK_PATTERN_H_
#define DSPAN_DOS_HOST_DISK_PATTERN_H_

#include <optional>
#include <string>
#include <string_view>

namespace dos {

/// A drive root that names each disk of a set by its number: one `%d`, `%Nd` or `%0Nd` in a
/// host path, `%%` standing for a `%`.
struct DiskPattern {
  std::string before;  ///< the path before the number, `%%` already taken as `%`
  std::string after;   ///< the path after it, likewise
  int width = 0;       ///< the fewest digits the number is written with
  bool zero_padded = false;
  /// Its disks are FAT images (the last name ends in an image's extension), not folders.
  bool names_images = false;

  /// The host path of disk `disk`.
  std::string disk_path(int disk) const;
  /// The pattern spelt one way for each way of naming the same disks (`%1d` is `%d`).
  std::string normalised() const;
};

/// Whether a drive variable's value is meant as a pattern: it holds a `%`.
bool looks_like_pattern(std::string_view value);

/// The pattern `value` spells; nothing when it holds anything but exactly one conversion of a
/// decimal number (`%s`, two numbers, flags other than 0, a precision, a lone `%`).
std::optional<DiskPattern> parse_disk_pattern(std::string_view value);

}  // namespace dos

#endif  // DSPAN_DOS_HOST_DISK_PATTERN_H_
