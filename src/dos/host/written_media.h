#ifndef DSPAN_DOS_HOST_WRITTEN_MEDIA_H_
#define DSPAN_DOS_HOST_WRITTEN_MEDIA_H_

#include <optional>
#include <string>
#include <string_view>

namespace dos {

/// Remembers that the file at `host_path` or its directory entry was changed, so that
/// sync_written_drives puts it on its medium. The first change on a medium since the last sync
/// opens the descriptor it is synced through, so that a write-back error from then on is seen.
void note_written(const std::string& host_path);
/// The same, with `directory` the directory of `host_path`, as the caller already has it.
void note_written(const std::string& host_path, std::string_view directory);

/// A sync that failed: what was written may not be on its medium.
struct SyncFailure {
  std::string where;   ///< the drive written ("A:"), or the host directory when on no drive
  std::string reason;  ///< as the host says
};

/// Puts everything written since the last call on its medium; the first failure, if any.
std::optional<SyncFailure> sync_written_drives();

/// The error report of a failed sync, after the program's name.
std::string sync_failure_report(const SyncFailure& failure);

}  // namespace dos

#endif  // DSPAN_DOS_HOST_WRITTEN_MEDIA_H_
