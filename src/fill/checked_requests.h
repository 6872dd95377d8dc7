#ifndef DSPAN_FILL_CHECKED_REQUESTS_H_
#define DSPAN_FILL_CHECKED_REQUESTS_H_

#include <string>
#include <string_view>

#include "console/window.h"
#include "table/destination_contents.h"
#include "table/disk_requests.h"
#include "table/set_disks.h"

/// Disk requests that check every disk put in the drive against what the run knows of the set,
/// and ask again, saying why, while it plainly is another disk.
class CheckedDiskRequests : public DiskRequests {
 public:
  /// `destination` as typed; `drive` its drive, 1 for A.
  CheckedDiskRequests(std::string destination, int drive, Window& window);

  void ask_for(int disk) override;
  void ask_for_holding(int disk, const RequiredFile& copy) override;
  bool still_holding(int disk, const RequiredFile& copy) override;
  void judge_again(int disk) override;

  void old_set_read(const FileTable& entries, int last_disk) override;
  void copied(int disk, std::string_view name, std::int32_t size) override;
  void removed(int disk, std::string_view name) override;
  void renamed(int disk, std::string_view from, std::string_view to) override;

  const SetDisks& known() const { return known_; }

 private:
  /// Judges the disk in the drive, asking first when `ask_first`, and asks again with the
  /// reason until a disk that may be `disk` is in.
  void take(int disk, const RequiredFile* required, bool ask_first);
  /// Whether the medium in the drive is the one last taken as `disk`.
  bool still_in_drive(int disk) const;
  std::string refusal(const DiskVerdict& verdict, int disk, const RequiredFile* required) const;

  std::string destination_;
  int drive_number_;
  DestinationContents drive_;
  Window& window_;
  SetDisks known_;
  int last_taken_ = 0;
};

/// The lines above a request that say why the disk in the drive was not taken; `drive_letter`
/// as the destination names it.
std::string refusal_text(const DiskVerdict& verdict, int disk, char drive_letter,
                         std::string_view missing_file);

#endif  // DSPAN_FILL_CHECKED_REQUESTS_H_
