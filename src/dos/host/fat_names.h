#ifndef DSPAN_DOS_HOST_FAT_NAMES_H_
#define DSPAN_DOS_HOST_FAT_NAMES_H_

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

/// A name as a short directory entry stores it: eight and three bytes, blank-padded, upper case.
using ShortName = std::array<char, 11>;

/// The case bits other systems honour: the base or the extension is shown in lower case.
inline constexpr std::uint8_t lower_case_base = 0x08;
inline constexpr std::uint8_t lower_case_extension = 0x10;

/// A name that a short entry holds alone: the stored form and its case bits.
struct ShortEntryName {
  ShortName stored;
  std::uint8_t case_bits;
};

/// `name` as a short entry alone holds it: an 8.3 name of short-name characters whose base and
/// extension are each in one case. Nothing for any other name.
std::optional<ShortEntryName> short_entry_name(std::string_view name);

/// Whether `name` can be stored at all (with long-name entries where it needs them).
bool storable_name(std::string_view name);

/// The short alias of a name stored with long-name entries: its upper-case 8.3 form when that
/// loses nothing but case and is not `taken`, else the NAME~N.EXT form that no entry has.
/// Nothing when every alias is taken.
std::optional<ShortName> short_alias(std::string_view name,
                                     const std::function<bool(const ShortName&)>& taken);

/// The name a short entry shows: base and extension joined by a dot, each in the case its bit
/// says.
std::string shown_short_name(const ShortName& stored, std::uint8_t case_bits);

/// The checksum of a short name that each of its long-name entries carries.
std::uint8_t long_name_checksum(const ShortName& stored);

/// `name` (UTF-8) as UTF-16 code units; nothing when it is not valid UTF-8.
std::optional<std::u16string> utf16_of(std::string_view name);
/// UTF-16 code units as UTF-8; a lone surrogate becomes U+FFFD.
std::string utf8_of(std::u16string_view units);

/// Whether two names are the same to DOS: equal but for the case of ASCII letters.
bool same_name(std::string_view a, std::string_view b);

}  // namespace dos

#endif  // DSPAN_DOS_HOST_FAT_NAMES_H_
