#ifndef DSPAN_TABLE_LISTABLE_H_
#define DSPAN_TABLE_LISTABLE_H_

#include <cstdint>
#include <string_view>

/// The smallest size the index's 8-column size field cannot hold.
inline constexpr std::uint32_t unlistable_size = 100'000'000;

/// Why the index cannot list a file of bare name `name` and `size` bytes: a name the 12-column
/// name field would not give back unchanged, or one that is no plain name on a disk, or a size
/// too wide for its columns. Empty when the file can be listed.
std::string_view unlistable_reason(std::string_view name, std::uint32_t size);

#endif  // DSPAN_TABLE_LISTABLE_H_
