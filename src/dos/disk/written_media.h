#ifndef DSPAN_DOS_DISK_WRITTEN_MEDIA_H_
#define DSPAN_DOS_DISK_WRITTEN_MEDIA_H_

#include <string>

namespace dos {

/// Remembers that the file at `host_path` or its directory entry was changed, so that
/// sync_written_drives puts it on its medium.
void note_written(const std::string& host_path);

/// Puts everything written since the last call on its medium.
void sync_written_drives();

}  // namespace dos

#endif  // DSPAN_DOS_DISK_WRITTEN_MEDIA_H_
