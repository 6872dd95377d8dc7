#ifndef DSPAN_DOS_DISK_FIND_H_
#define DSPAN_DOS_DISK_FIND_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/disk/status.h"

namespace dos {

namespace attribute {
inline constexpr std::uint8_t read_only = 0x01;
inline constexpr std::uint8_t hidden = 0x02;
inline constexpr std::uint8_t system = 0x04;
inline constexpr std::uint8_t volume_label = 0x08;
inline constexpr std::uint8_t directory = 0x10;
inline constexpr std::uint8_t archive = 0x20;
}  // namespace attribute

/// The caller's find record: what the last entry found holds, and the search's own state.
struct FindRecord {
  std::uint8_t attribute = 0;
  std::uint16_t time = 0;  ///< packed
  std::uint16_t date = 0;  ///< packed
  std::uint32_t size = 0;
  std::string name;  ///< the whole host name, case kept

  // The search's own state; the caller never changes it.
  std::string directory;               ///< host directory searched
  std::string matched_names;           ///< the names that matched, each ended by a NUL
  std::vector<std::uint32_t> matches;  ///< where each begins there, sorted by byte order
  std::size_t next = 0;                ///< the next of `matches` to report
  /// Why the directory searched could not be read, as the host says; empty when it could.
  std::string unreadable;
};

/// Starts a search for `path` (up to a NUL within it), with the attribute set 17h, in the record
/// the caller holds for it. ok() when an entry was found and `record` now describes it. A
/// directory that cannot be read whole finds nothing, and says why in `record.unreadable`.
Status find_first(std::string_view path, FindRecord& record);

/// Moves the search `record` carries on to its next entry; ok() when there was one,
/// error::no_more_files at the end.
Status find_next(FindRecord& record);

/// The first entry a search for `path` finds: for a path without wildcards, the entry itself.
/// Nothing when there is none; a lookup that needs no search of its own goes no further.
std::optional<FindRecord> find_entry(std::string_view path);

/// DOS wildcard match of `name` against `pattern`, letter case ignored.
bool wildcard_match(std::string_view pattern, std::string_view name);

/// Whether the file at `host_path`, when it is the entry find_first or find_next reported
/// last, was then a symbolic link; nothing for any other path. Gathering asks that of each
/// file straight after finding it, so the answer is given once and forgotten at a key wait.
std::optional<bool> last_found_is_link(std::string_view host_path);
/// Forgets the entry reported last: after a key wait it may be another disk's.
void forget_last_found();

}  // namespace dos

#endif  // DSPAN_DOS_DISK_FIND_H_
