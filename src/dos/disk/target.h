#ifndef DSPAN_DOS_DISK_TARGET_H_
#define DSPAN_DOS_DISK_TARGET_H_

#include <cstddef>
#include <span>
#include <string_view>

#include "dos/disk/dates.h"
#include "dos/disk/status.h"

namespace dos {

class ReadOnlyFile;
class SourceFile;

/// The one copy target, written under the unfinished name beside `path`; an older file at `path`
/// stays as it was until the close. ok() when open; error::no_directory_entry when the directory
/// had no entry left for the file. Anything but a file or a link at `path` (a directory, a
/// device) is refused and never opened.
Status target_open(std::string_view path);
/// As target_open, for a file that must be new: nothing that holds the name `path` when the file
/// starts or when it is closed is ever replaced, and target_close then fails.
Status target_open_new(std::string_view path);
/// Whether the file at `path` is the source being read now, which target_open refuses to empty:
/// the copy is already in its place.
bool target_is_open_source(std::string_view path);
/// Appends `bytes` (at most 30720); returns how many were written, 0 with no target open.
std::size_t target_write(std::span<const std::byte> bytes);
/// Appends at most `count` bytes (at most a copy buffer's) read from `source` at its offset, the
/// bytes never leaving the disk where source and target both lie on the host's own disk and
/// the source is larger than a stream buffer (what the page cache takes in one write); the
/// count appended, fewer (0 too) when the disk cannot copy so, the source ends first or a copy
/// fails: the rest then goes through target_write, which tells what went wrong.
std::size_t target_copy_from(const SourceFile& source, std::size_t count);
/// The same from a file opened only for reading.
std::size_t target_copy_from(const ReadOnlyFile& file, std::size_t count);
/// Unless its year is 0, flushes and stamps the file with `stamp` (0 seconds), then
/// closes it and gives it its name. ok() when it took its name whole; else, with nothing of it
/// left, error::no_directory_entry when the directory had no entry left for its name,
/// error::invalid_handle when no target was open, another error when a write or the close failed.
Status target_close(const Minute& stamp);
/// Closes the target and removes what was written of it; an older file of its name stays.
void target_discard();

}  // namespace dos

#endif  // DSPAN_DOS_DISK_TARGET_H_
