#ifndef DSPAN_FILL_DISK_NUMBERING_H_
#define DSPAN_FILL_DISK_NUMBERING_H_

#include <cstddef>
#include <vector>

/// Which disk comes next: 1, 2, 3... for a new set; for an update the freed disks below the
/// resume disk first, then the resume disk and every number after it.
struct DiskNumbering {
  bool new_set = true;
  std::vector<int> freed_disks;   ///< ends with the resume disk (update only)
  std::size_t next_position = 0;  ///< 0-based position of the next list entry to use
  int resume_disk = 1;

  int next_disk(int current_disk);
};

#endif  // DSPAN_FILL_DISK_NUMBERING_H_
