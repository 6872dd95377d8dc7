#ifndef DSPAN_DOS_HOST_NUMBERED_DRIVES_H_
#define DSPAN_DOS_HOST_NUMBERED_DRIVES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dos/host/disk_pattern.h"
#include "dos/host/fat_format.h"

namespace dos {

/// The host path that is the root of drive `index` (0 for A) whose variable is `variable`:
/// for a pattern, the disk it names for the number put in last (disk 1 until then); any other
/// value stands as it is.
std::string numbered_disk_root(std::size_t index, std::string_view variable);

/// Puts disk `disk` in numbered drive `index`: its root is the pattern's disk from now on.
void put_numbered_disk(std::size_t index, int disk);

/// Makes disk `disk` of `pattern` when it is not there: a folder (with the folders above it),
/// or an image formatted as `format` with a fresh serial, never left half made under its name.
/// Nothing when the disk is there now, else why it could not be made.
std::optional<std::string> make_numbered_disk(const DiskPattern& pattern, int disk,
                                              std::optional<FloppyFormat> format);

/// Whether anything (a folder, an image, a link) stands at `host_path`.
bool something_at(const std::string& host_path);

}  // namespace dos

#endif  // DSPAN_DOS_HOST_NUMBERED_DRIVES_H_
