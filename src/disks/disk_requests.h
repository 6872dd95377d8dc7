#ifndef DSPAN_DISKS_DISK_REQUESTS_H_
#define DSPAN_DISKS_DISK_REQUESTS_H_

#include <cstdint>
#include <string_view>

#include "disks/right_disk.h"
#include "disks/set_disks.h"

/// How a session asks for the disks of the set, and what it tells of its changes there, so
/// that a disk asked for can be told from another one.
class DiskRequests {
 public:
  virtual ~DiskRequests() = default;

  /// Asks for disk `disk` and returns once the disk in the drive may be it; Escape at any of
  /// the prompts ends the run with "/DSPAN: User invoked abort".
  virtual void ask_for(int disk) = 0;
  /// Has disk `disk` in the drive holding `copy`; asks for it unless it is the disk asked for
  /// last and is in the drive still.
  virtual void ask_for_holding(int disk, const RequiredFile& copy) = 0;
  /// Whether nothing was swapped since disk `disk` was taken: it is in the drive, with `copy`.
  virtual bool still_holding(int disk, const RequiredFile& copy) = 0;
  /// Another disk was put in for disk `disk` at a prompt that asked for none by number: it is
  /// judged as that disk, and asked for again while it plainly is another.
  virtual void judge_again(int disk) = 0;

  /// The old index was read from the disk in the drive; `listed` says what it lists on each
  /// disk, `last_disk` the highest it names.
  virtual void old_set_read(const SetDisks& listed, int last_disk) = 0;
  virtual void copied(int disk, std::string_view name, std::int32_t size) = 0;
  virtual void removed(int disk, std::string_view name) = 0;
  virtual void renamed(int disk, std::string_view from, std::string_view to) = 0;
};

#endif  // DSPAN_DISKS_DISK_REQUESTS_H_
