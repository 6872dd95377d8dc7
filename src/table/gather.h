#ifndef DSPAN_TABLE_GATHER_H_
#define DSPAN_TABLE_GATHER_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "disks/run_context.h"
#include "table/file_table.h"
#include "table/index_file.h"

/// Expands the file specifications in order into records appended to `scratch`. With
/// `old_set` (mode U, its last disk in the drive) each record is first matched against the old
/// set, and a source that is the set's own copy on the disk in the drive has its entry list
/// that copy as it is now. Files the index
/// could not list, files on the drive of the run's destination, and a second file of a bare name
/// already gathered from another path, are left out with a window message and a line on
/// standard error; so is named each specification that gives no file. Returns those
/// specifications, as typed; `left_out`, when given, counts the files left out.
std::vector<std::string> gather_files(std::span<const std::string> specifications, RunContext& run,
                                      ScratchFile& scratch, OldIndex* old_set,
                                      std::size_t* left_out = nullptr);

/// The error report for a run that gathered no file at all from `specifications`.
std::string nothing_gathered_report(std::span<const std::string> specifications);

#endif  // DSPAN_TABLE_GATHER_H_
