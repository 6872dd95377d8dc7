#ifndef DSPAN_DOS_HOST_MEDIA_H_
#define DSPAN_DOS_HOST_MEDIA_H_

#include <cstdint>
#include <optional>
#include <string>

namespace dos {

/// Free bytes of the drive whose root is `root`: the host filesystem's, and on a simulated
/// medium no more than its capacity less what its files take; nothing when a simulated medium
/// could not be measured whole, as for a drive that is not ready.
std::optional<std::uint64_t> drive_free_bytes(char letter, const std::string& root);

/// How many of `wanted` bytes appended to the file at `host_path`, now `size` bytes long, fit
/// on every simulated medium that holds it.
std::uint64_t room_for_append(const std::string& host_path, std::uint64_t size,
                              std::uint64_t wanted);

/// Accounts that the file at `host_path` went from `old_size` to `new_size` bytes (0 for a
/// file created or removed), so the measured media stay true without a new walk.
void note_file_resized(const std::string& host_path, std::uint64_t old_size,
                       std::uint64_t new_size);

/// Whether a new entry of the name `host_path` ends with fits in its directory on every
/// simulated medium that holds it: a floppy's root holds only so many entries, and a growing
/// subdirectory needs a free cluster. A name that is there already needs no new entry.
bool room_for_entry(const std::string& host_path);

/// As room_for_entry, on the medium of drive `letter` alone ('\0': every drive). A directory
/// made on a drive asks no other drive about its medium before the directory is there.
bool room_for_entry_on_drive(char letter, const std::string& host_path);

/// Accounts that an entry (a file or a directory) now stands at `host_path`.
void note_entry_added(const std::string& host_path);

/// Accounts that the entry at `host_path` is gone.
void note_entry_removed(const std::string& host_path);

/// Called after every key wait: a medium may have been swapped, so what was measured of the
/// drives is measured again at the next query.
void forget_measured_media();

}  // namespace dos

#endif  // DSPAN_DOS_HOST_MEDIA_H_
