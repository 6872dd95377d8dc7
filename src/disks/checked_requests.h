#ifndef DSPAN_DISKS_CHECKED_REQUESTS_H_
#define DSPAN_DISKS_CHECKED_REQUESTS_H_

#include <string>
#include <string_view>
#include <vector>

#include "console/window.h"
#include "disks/disk_requests.h"
#include "disks/drive_contents.h"
#include "disks/run_context.h"
#include "disks/set_disks.h"

/// How a program's disk requests look at the disks put in the drive.
struct DiskCheck {
  std::string destination;  ///< the set's directory as typed
  int drive = 0;            ///< its drive, 1 for A
  char drive_letter = 'A';  ///< the drive as the refusals name it
  /// A file counts as held by its name alone, whatever its size, as a check or a restore of
  /// the set looks for it.
  bool names_only = false;
  /// A disk the index was read from that holds no file at all is the disk after the last: the
  /// index did not fit beside the last disk's files.
  bool index_alone_is_next_disk = true;
  /// The root of every disk looked at is kept, for seen_disk_holds.
  bool keeps_roots_seen = false;
};

/// The check dspan makes of its own destination: sizes count, the drive named as the prompts
/// name it.
DiskCheck destination_check(std::string destination, int drive);

/// Disk requests that check every disk put in the drive against what the run knows of the set,
/// and ask again, saying why, while it plainly is another disk.
class CheckedDiskRequests : public DiskRequests {
 public:
  CheckedDiskRequests(DiskCheck check, Window& window);
  /// Judges the disks of the run's destination as dspan judges its own.
  explicit CheckedDiskRequests(RunContext& run)
      : CheckedDiskRequests(destination_check(run.destination, run.drive), run.window) {}

  void ask_for(int disk) override;
  void ask_for_holding(int disk, const RequiredFile& copy) override;
  bool still_holding(int disk, const RequiredFile& copy) override;
  void judge_again(int disk) override;

  void old_set_read(const SetDisks& listed, int last_disk) override;
  void copied(int disk, std::string_view name, std::int32_t size) override;
  void removed(int disk, std::string_view name) override;
  void renamed(int disk, std::string_view from, std::string_view to) override;

  const SetDisks& known() const { return known_; }

  /// Whether the real host path `path` lies on a disk seen in the drive since the run began:
  /// the disk the index was read from, and every one put in at a request, taken or not. Known
  /// only with `keeps_roots_seen`.
  bool seen_disk_holds(std::string_view path) const;

 private:
  /// Judges the disk in the drive, asking first when `ask_first`, and asks again with the
  /// reason until a disk that may be `disk` is in.
  void take(int disk, const RequiredFile* required, bool ask_first);
  /// Whether the medium in the drive is the one last taken as `disk`.
  bool still_in_drive(int disk) const;
  /// Notes the root of the disk in the drive now, as resolved after the last key wait.
  void note_disk_seen();

  DiskCheck check_;
  DestinationContents drive_;
  Window& window_;
  SetDisks known_;
  int last_taken_ = 0;
  std::vector<std::string> seen_roots_;
};

#endif  // DSPAN_DISKS_CHECKED_REQUESTS_H_
