// Which disk the user is asked for next.

#include "fill/disk_numbering.h"

#include <string>

#include "console/prompt.h"
#include "dos/program_end.h"
#include "table/index_file.h"

int DiskNumbering::next_disk(int current_disk) {
  if (new_set || next_position >= freed_disks.size() || current_disk >= resume_disk)
    return current_disk + 1;
  const int freed = freed_disks[next_position];
  ++next_position;
  if (freed < resume_disk)
    return freed;
  // From the resume disk on the disks follow in turn, so the list is done with.
  next_position = freed_disks.size();
  return resume_disk;
}

void ask_for_set_disk(Window& window, int disk) {
  if (disk > max_set_disk) {
    dos::end_with_error_report("dspan: the set would need disk " + std::to_string(disk) +
                               ", and an index numbers at most 999 disks; no index was written");
  }
  ask_for_disk(window, disk);
}
