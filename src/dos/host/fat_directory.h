#ifndef DSPAN_DOS_HOST_FAT_DIRECTORY_H_
#define DSPAN_DOS_HOST_FAT_DIRECTORY_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host/fat_names.h"

namespace dos {

/// The bytes of one directory slot.
inline constexpr std::size_t slot_bytes = 32;

/// File attributes as a directory entry holds them.
namespace fat_attribute {
inline constexpr std::uint8_t read_only = 0x01;
inline constexpr std::uint8_t hidden = 0x02;
inline constexpr std::uint8_t system = 0x04;
inline constexpr std::uint8_t volume_label = 0x08;
inline constexpr std::uint8_t directory = 0x10;
inline constexpr std::uint8_t archive = 0x20;
/// The attribute byte of a long-name entry.
inline constexpr std::uint8_t long_name = 0x0F;
}  // namespace fat_attribute

/// A short directory entry's fields.
struct ShortEntry {
  ShortName name{};
  std::uint8_t attributes = 0;
  std::uint8_t case_bits = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t first_cluster = 0;
  std::uint32_t size = 0;
};

/// `slot` taken as a short entry.
ShortEntry decode_short_entry(std::span<const std::uint8_t> slot);
/// `entry` written into `slot`; the creation and access dates are its date.
void encode_short_entry(const ShortEntry& entry, std::span<std::uint8_t> slot);

/// A file or directory found in a directory.
struct FatEntry {
  /// The name as the host shows it: the long name, else the short name in its case.
  std::string name;
  ShortEntry entry;
  /// Whether a long name (with a checksum that matches) stands before the short entry.
  bool has_long_name = false;
  /// The slot of the first long-name entry, or of the short entry when there is none.
  std::uint32_t first_slot = 0;
  /// The slot of the short entry.
  std::uint32_t short_slot = 0;

  bool is_directory() const { return (entry.attributes & fat_attribute::directory) != 0; }
  /// The short name as stored, NAME.EXT.
  std::string short_name() const { return shown_short_name(entry.name, 0); }
};

/// The slots of a directory read whole, taken apart.
struct DirectoryListing {
  /// Every file and directory, `.` and `..`, volume labels and deleted entries left out.
  std::vector<FatEntry> entries;
  /// The short names of every live entry, `.` and `..` too (aliases must differ from them all).
  std::vector<ShortName> short_names;
  /// Whether the `.` and `..` entries of a subdirectory were found.
  bool has_dot_entries = false;
};

DirectoryListing read_listing(std::span<const std::uint8_t> slots);

/// The first of `count` free slots in a row in `slots`; slots.size() / 32 when there are not.
std::uint32_t find_free_slots(std::span<const std::uint8_t> slots, std::uint32_t count);

/// The slots that store `entry` under `name`: long-name entries first when `long_name` holds
/// the name's UTF-16 units, the short entry last.
std::vector<std::uint8_t> encode_named_entry(const ShortEntry& entry,
                                             std::u16string_view long_name);

/// The number of slots `encode_named_entry` gives for a long name of `units` code units.
inline std::uint32_t slots_for(std::size_t units) {
  return units == 0 ? 1 : static_cast<std::uint32_t>((units + 12) / 13 + 1);
}

}  // namespace dos

#endif  // DSPAN_DOS_HOST_FAT_DIRECTORY_H_
