#ifndef DSPAN_FILL_COPY_H_
#define DSPAN_FILL_COPY_H_

#include <cstddef>
#include <span>
#include <string_view>

#include "disks/run_context.h"
#include "table/file_record.h"

/// The most bytes handed to one write.
inline constexpr std::size_t copy_piece_size = 30720;

/// How a copy that returns has ended.
enum class CopyOutcome {
  copied,          ///< whole, stamped and checked
  no_entry_left,   ///< the directory on this disk has no entry left for it; nothing was written
  source_changed,  ///< the source is not as its record was; the record now holds its size and
                   ///< minute, and nothing of the copy is left
};

/// Copies the gathered file `record` names into the run's destination, stamps it with the record's
/// date and minute and checks its size. The source is copied as it is when its copy starts:
/// one whose size or minute is no longer the record's, or that changes while it is read, is
/// not copied and gives the record what it is now. Returns when the copy is whole, when the
/// disk's directory has no entry left for it, or when the source changed; any other failure
/// ends the run.
CopyOutcome copy_one_file(FileRecord& record, RunContext& run, std::span<std::byte> buffer);

/// What copies one file as copy_one_file does; the filling loop is handed one, so that a
/// benchmark can time each copy.
using FileCopier = CopyOutcome (*)(FileRecord& record, RunContext& run,
                                   std::span<std::byte> buffer);

/// Ends the run as a copy of `source` that failed its check does.
[[noreturn]] void end_with_failed_copy(std::string_view source);

#endif  // DSPAN_FILL_COPY_H_
