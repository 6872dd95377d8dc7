#ifndef DSPAN_FILL_ASSIGN_H_
#define DSPAN_FILL_ASSIGN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/window.h"
#include "table/file_table.h"

/// Of two records with the same significant name the later is dropped (size 0).
void drop_duplicates(FileTable& table);

/// The exchange sort by size, largest first; the order ties get is the procedure's own.
void sort_by_size(FileTable& table);

/// Which disk comes next: 1, 2, 3... for a new set; for an update the freed disks below the
/// resume disk first, then the resume disk and every number after it.
struct DiskNumbering {
  bool new_set = true;
  std::vector<int> freed_disks;   ///< ends with the resume disk (update only)
  std::size_t next_position = 0;  ///< 0-based position of the next list entry to use
  int resume_disk = 1;

  int next_disk(int current_disk);
};

/// What this session copied.
struct MoveCounters {
  int files = 0;
  std::int64_t bytes = 0;
};

/// The space free on the destination drive now, as the logic computes it from the three counts;
/// a drive that is not there is reported to the user and asked for again, or the run ends.
std::uint32_t measure_free_space(int drive, int current_disk, Window& window);

/// Drops duplicates, orders by size, sizes the copy buffer and fills disk after disk, copying
/// each file. Returns the current disk (0 when no disk was asked for).
int assign_and_copy(FileTable& table, const std::string& destination, int drive,
                    DiskNumbering& numbering, MoveCounters& moved, Window& window);

#endif  // DSPAN_FILL_ASSIGN_H_
