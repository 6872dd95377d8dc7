/*
 * Has the disks of a set put in the drive and checks each against `known_`, the run's record of
 * the media and files per disk number. Every request goes through `take`, which repeats judging
 * and asking until the verdict is taken, then records the medium and the number. Copies, removals
 * and renames reported by the session update the same record, so later verdicts compare against
 * the files as the run left them.
 */
#include "disks/checked_requests.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "console/prompt.h"
#include "disks/disk_prompts.h"
#include "disks/numbered_requests.h"
#include "dos/disk/drives.h"

DiskCheck destination_check(std::string destination, int drive) {
  return {std::move(destination), drive, prompt_drive_letter(drive)};
}

// `drive_` is built from the member `check_`, since the parameter has been moved from by then;
// this needs `check_` declared before `drive_`.
CheckedDiskRequests::CheckedDiskRequests(DiskCheck check, Window& window)
    : check_(std::move(check)),
      drive_(check_.destination, check_.drive, check_.names_only),
      window_(window) {}

void CheckedDiskRequests::ask_for(int disk) {
  take(disk, nullptr, true);
}

void CheckedDiskRequests::ask_for_holding(int disk, const RequiredFile& copy) {
  // The disk taken last is judged again without a request: the copy may be missing, or the
  // disk may have been swapped while a question waited.
  take(disk, &copy, disk != last_taken_);
}

// Never prompts: a changed medium or a missing copy just gives false.
bool CheckedDiskRequests::still_holding(int disk, const RequiredFile& copy) {
  return still_in_drive(disk) && drive_.holds(copy.name, copy.size);
}

void CheckedDiskRequests::judge_again(int disk) {
  take(disk, nullptr, false);
}

void CheckedDiskRequests::old_set_read(const SetDisks& listed, int last_disk) {
  note_disk_seen();
  // Replaces the whole record, so anything noted before this call is forgotten.
  known_ = listed;
  const std::optional<dos::MediumIdentity> medium = drive_.medium();
  if (!medium)
    return;
  // The index lies on the set's last disk, or alone on the disk after it when the last one was
  // full; a disk holding other files is not taken for either.
  const KnownDisk* const last = known_.find(last_disk);
  // One listed file is enough, so a last disk that lost some files is still recognised; a disk
  // with no listed files gives false.
  const bool holds_some_of_last =
      last != nullptr && std::any_of(last->files.begin(), last->files.end(), [&](const auto& f) {
        return drive_.holds(f.first, f.second.size);
      });
  // With a last disk of 3 and only the index in the drive, the medium is noted as disk 4. If
  // neither case fits, no medium is noted.
  if (holds_some_of_last)
    known_.note_medium(last_disk, *medium);
  else if (check_.index_alone_is_next_disk && !drive_.holds_any_file())
    known_.note_medium(last_disk + 1, *medium);
}

void CheckedDiskRequests::copied(int disk, std::string_view name, std::int32_t size) {
  known_.note_file(disk, name, {size, 0, 0});
}

void CheckedDiskRequests::removed(int disk, std::string_view name) {
  known_.note_removed(disk, name);
}

void CheckedDiskRequests::renamed(int disk, std::string_view from, std::string_view to) {
  known_.note_renamed(disk, from, to);
}

bool CheckedDiskRequests::seen_disk_holds(std::string_view path) const {
  return std::any_of(seen_roots_.begin(), seen_roots_.end(),
                     [path](const std::string& root) { return dos::lies_under(path, root); });
}

void CheckedDiskRequests::take(int disk, const RequiredFile* required, bool ask_first) {
  if (ask_first)
    ask_for_set_disk(window_, check_.drive_letter, disk);
  for (;;) {
    // Runs on each pass, so the root of a refused disk is kept too.
    note_disk_seen();
    const DiskVerdict verdict = judge_disk(known_, disk, drive_, required);
    if (verdict.kind == DiskVerdict::Kind::taken) {
      known_.note_medium(disk, *drive_.medium());
      last_taken_ = disk;
      return;
    }
    const std::string_view missing_file = required ? std::string_view(required->name) : "";
    // This call does not return, so the request below is reached only for drives where another
    // disk can be put in.
    if (dos::is_numbered_drive(check_.drive_letter))
      end_with_refused_disk(check_.drive_letter, disk, verdict, missing_file);
    ask_for_disk(window_, disk, refusal_text(verdict, disk, check_.drive_letter, missing_file));
  }
}

bool CheckedDiskRequests::still_in_drive(int disk) const {
  if (disk != last_taken_)
    return false;
  const KnownDisk* const known = known_.find(disk);
  const std::optional<dos::MediumIdentity> medium = drive_.medium();
  // Plain equality is stricter here than `same_medium`, where matching serials decide alone.
  return known != nullptr && known->medium && medium && *known->medium == *medium;
}

void CheckedDiskRequests::note_disk_seen() {
  if (!check_.keeps_roots_seen)
    return;
  const std::optional<std::string> root = dos::real_drive_root(check_.drive_letter);
  // Each root is stored once, however often its disk comes back.
  if (root && std::find(seen_roots_.begin(), seen_roots_.end(), *root) == seen_roots_.end())
    seen_roots_.push_back(*root);
}
