#ifndef DSPAN_FILL_ASSIGN_H_
#define DSPAN_FILL_ASSIGN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/window.h"
#include "disks/run_context.h"
#include "fill/copy.h"
#include "fill/disk_numbering.h"
#include "fill/filling_disks.h"
#include "table/file_table.h"

/// What this session copied.
struct MoveCounters {
  int files = 0;
  std::int64_t bytes = 0;
};

/// The space free on the run's drive now, as the logic computes it from the three counts; a
/// drive that is not there is reported to the user and asked for again, or the run ends.
std::uint32_t measure_free_space(RunContext& run, int current_disk);

/// Drops duplicates, orders by size, sizes the copy buffer and fills disk after disk, copying
/// each file with `copy_file`; every disk is asked for, and every copy told, through the run's
/// disks. Returns the current disk (0 when no disk was asked for).
int assign_and_copy(FileTable& table, RunContext& run, DiskNumbering& numbering,
                    MoveCounters& moved, FileCopier copy_file = copy_one_file);

/// The filling loop alone, over a table already without duplicates and ordered by size: one
/// disk of `disks` at a time, the largest remaining file that fits. Returns the current disk.
int fill_disks(FileTable& table, DiskNumbering& numbering, MoveCounters& moved, Window& window,
               FillingDisks& disks);

#endif  // DSPAN_FILL_ASSIGN_H_
