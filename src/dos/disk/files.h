#ifndef DSPAN_DOS_DISK_FILES_H_
#define DSPAN_DOS_DISK_FILES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dos/disk/status.h"

namespace dos {

/// The DOS attribute byte of the file at `path`; nothing when it cannot be looked up.
std::optional<std::uint16_t> get_attributes(std::string_view path);
/// Sets or clears the owner's write permission after bit 01h; the other bits are ignored.
Status set_attributes(std::string_view path, std::uint16_t attributes);

/// Fails for a missing file, a directory and a read-only file.
Status delete_file(std::string_view path);
/// Never replaces an existing file; fails for a missing old file.
Status rename_file(std::string_view old_path, std::string_view new_path);

/// The name a copy or the index has in its directory until it is whole. Its base name is longer
/// than an index line holds, so no file of a set can have it and no search of the program takes
/// it for one.
inline constexpr std::string_view unfinished_file_name = "DSPAN-PARTIAL.$$$";

/// The `nth` unfinished name (from 1): unfinished_file_name, then "DSPAN-PARTIAL-2.$$$" and on,
/// for a directory where a file already holds the first.
std::string numbered_unfinished_file_name(int nth);

/// Whether the bare name `name` is an unfinished file's, in any case (a FAT disk keeps none).
bool is_unfinished_file_name(std::string_view name);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_FILES_H_
