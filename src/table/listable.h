#ifndef DSPAN_TABLE_LISTABLE_H_
#define DSPAN_TABLE_LISTABLE_H_

#include <cstdint>
#include <string_view>

/// The smallest size the index's 8-column size field cannot hold.
inline constexpr std::uint32_t unlistable_size = 100'000'000;

/// Why the index cannot list a file of bare name `name` and `size` bytes: a name the 12-column
/// name field would not give back unchanged, or one that is no plain name on a disk, an empty
/// file (an index line of size 0 is a dropped entry), or a size too wide for its columns. Empty
/// when the file can be listed.
std::string_view unlistable_reason(std::string_view name, std::uint32_t size);

/// Whether `name` is the index's own, in any case: a file of that name would be overwritten by
/// the index on its disk, or taken for it.
bool is_index_name(std::string_view name);

/// Why gathering or log mode leaves out a file of bare name `name` and `size` bytes: the
/// index's own name, or what unlistable_reason says. Empty when the file can be listed.
std::string_view left_out_reason(std::string_view name, std::uint32_t size);

#endif  // DSPAN_TABLE_LISTABLE_H_
