#ifndef DSPAN_FILL_COPY_H_
#define DSPAN_FILL_COPY_H_

#include <cstddef>
#include <span>
#include <string_view>

#include "console/window.h"
#include "table/file_record.h"

/// The most bytes handed to one write.
inline constexpr std::size_t copy_piece_size = 30720;

/// How a copy that returns has ended.
enum class CopyOutcome {
  copied,         ///< whole, stamped and checked
  no_entry_left,  ///< the directory on this disk has no entry left for it; nothing was written
};

/// Copies the gathered file `record` names into the destination, stamps it with the record's
/// date and minute and checks its size. Returns when the copy is whole, or when the disk's
/// directory has no entry left for it; any other failure ends the run.
CopyOutcome copy_one_file(const FileRecord& record, std::string_view destination,
                          std::span<std::byte> buffer, Window& window);

/// What copies one file as copy_one_file does; the filling loop is handed one, so that a
/// benchmark can time each copy.
using FileCopier = CopyOutcome (*)(const FileRecord& record, std::string_view destination,
                                   std::span<std::byte> buffer, Window& window);

#endif  // DSPAN_FILL_COPY_H_
