#ifndef DSPAN_RESTORE_RESTORE_FILE_H_
#define DSPAN_RESTORE_RESTORE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "dos/disk/find.h"

/// What became of one file of the set.
enum class Restored {
  whole,            ///< written under its name, with its copy's date
  kept,             ///< a file of that name was already there, or came meanwhile
  copy_unreadable,  ///< the copy on the disk could not be read to its end
  not_written,      ///< the target could not take it
};

/// Writes the copy at `copy` (found as `found`) as a new file at `target`, whole or not at all,
/// stamped with the copy's date and minute; never replaces what holds that name. `bytes` gets the
/// count written, `unread` why the copy could not be read.
Restored restore_file(std::string_view copy, const dos::FindRecord& found, std::string_view target,
                      std::span<std::byte> buffer, std::uint64_t& bytes, dos::Status& unread);

#endif  // DSPAN_RESTORE_RESTORE_FILE_H_
