#ifndef DSPAN_COMPANION_SET_DISKS_H_
#define DSPAN_COMPANION_SET_DISKS_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/window.h"
#include "table/destination_contents.h"
#include "table/index_file.h"
#include "table/right_disk.h"
#include "table/set_disks.h"

/// The index's files disk by disk, each disk's in the order of the lines.
using FilesByDisk = std::map<int, std::vector<const IndexLine*>>;

/// `files` grouped by the disk the index puts them on.
FilesByDisk files_by_disk(const std::vector<IndexLine>& files);

/// The set's directory on the disk in the drive, where a listed file counts as held by its name
/// whatever its size: a copy that changed is what a check or a restore is there to find.
class ListedNames : public DriveContents {
 public:
  /// `set` as typed; `drive` its drive, 1 for A.
  ListedNames(std::string set, int drive) : set_(set), contents_(std::move(set), drive) {}

  std::optional<dos::MediumIdentity> medium() const override { return contents_.medium(); }
  bool holds(std::string_view name, std::int32_t size) const override;
  bool holds_any_file() const override { return contents_.holds_any_file(); }

 private:
  std::string set_;
  DestinationContents contents_;
};

/// A companion run's disk requests, each disk put in judged as dspan judges its own: by what
/// the index lists on each disk and by the media already taken as other disks of the set.
class SetDiskRequests {
 public:
  /// `files` and `last_disk` as read from the index on the disk now in the drive.
  SetDiskRequests(std::string_view set, Window& window, const std::vector<IndexLine>& files,
                  int last_disk);

  /// Asks for disk `disk`, even when it is in the drive already, and asks again, saying why,
  /// while the disk put in plainly is another one. Escape ends the run as its user asked.
  void ask_for(int disk);

  /// Whether the real host path `path` lies on a disk seen in the drive since the run began:
  /// the disk the index was read from, and every one put in at a request, taken or not.
  bool seen_disk_holds(std::string_view path) const;

 private:
  /// Notes the root of the disk in the drive now, as resolved after the last key wait.
  void note_disk_seen();

  std::string set_;
  Window& window_;
  ListedNames drive_;
  SetDisks known_;
  std::vector<std::string> seen_roots_;
};

#endif  // DSPAN_COMPANION_SET_DISKS_H_
