#ifndef DSPAN_FILL_COPY_H_
#define DSPAN_FILL_COPY_H_

#include <cstddef>
#include <span>
#include <string_view>

#include "console/window.h"
#include "table/file_record.h"

/// The most bytes handed to one write.
inline constexpr std::size_t copy_piece_size = 30720;

/// Copies the gathered file `record` names into the destination, stamps it with the record's
/// date and minute and checks its size; returns only when the copy is whole.
void copy_one_file(const FileRecord& record, std::string_view destination,
                   std::span<std::byte> buffer, Window& window);

/// What copies one file as copy_one_file does; the filling loop is handed one, so that a
/// benchmark can time each copy.
using FileCopier = void (*)(const FileRecord& record, std::string_view destination,
                            std::span<std::byte> buffer, Window& window);

#endif  // DSPAN_FILL_COPY_H_
