#ifndef DSPAN_TABLE_GATHER_H_
#define DSPAN_TABLE_GATHER_H_

#include <span>
#include <string>

#include "console/window.h"
#include "table/file_table.h"

/// Expands the file specifications in order into records appended to `scratch`. With
/// `old_entries` (mode U) each record is first matched against the old set. Files the index
/// could not list, and a second file of a bare name already gathered from another path, are
/// left out with a window message and a line on standard error.
void gather_files(std::span<const std::string> specifications, ScratchFile& scratch, Window& window,
                  FileTable* old_entries);

#endif  // DSPAN_TABLE_GATHER_H_
