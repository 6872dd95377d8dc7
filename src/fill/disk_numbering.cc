// Which disk the user is asked for next.

#include "fill/disk_numbering.h"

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
