/*
 * Asks the user for disks of the set and accepts one only after judging it. Requests pass through
 * take, which repeats until judge_disk is satisfied and then ties the medium in the drive to the
 * disk number. The verdicts rest on known_, so copies, removals and renames have to be reported
 * here as they happen.
 */
#include "fill/checked_requests.h"

#include <algorithm>
#include <utility>

#include "console/prompt.h"
#include "console/text_fields.h"
#include "fill/assign.h"
#include "fill/disk_numbering.h"
#include "table/file_record.h"

namespace {

std::string line(std::string_view text) {
  return padded(text, window_line_width);
}

}  // namespace

std::string refusal_text(const DiskVerdict& verdict, int disk, char drive_letter,
                         std::string_view missing_file) {
  switch (verdict.kind) {
    case DiskVerdict::Kind::taken:
      return {};
    case DiskVerdict::Kind::no_disk:
      return line(std::string("Drive ") + drive_letter + ": is not ready");
    case DiskVerdict::Kind::other_disk:
      return line("This is disk " + number_field(verdict.other, 3) + " of the set");
    case DiskVerdict::Kind::not_that_disk:
      return line("This is not disk " + number_field(disk, 3) + " of the set");
    case DiskVerdict::Kind::file_missing:
      return line(std::string(missing_file) + " file not found");
  }
  return {};
}

// drive_ is built from the member because the parameter may already have been moved from. Members
// initialise in declaration order, so destination_ has to be declared before drive_.
CheckedDiskRequests::CheckedDiskRequests(std::string destination, int drive, Window& window)
    : destination_(std::move(destination)),
      drive_number_(drive),
      drive_(destination_, drive),
      window_(window) {}

void CheckedDiskRequests::ask_for(int disk) {
  take(disk, nullptr, true);
}

void CheckedDiskRequests::ask_for_holding(int disk, const RequiredFile& copy) {
  // The disk taken last is judged again without a request: the copy may be missing, or the
  // disk may have been swapped while a question waited.
  take(disk, &copy, disk != last_taken_);
}

// The medium is compared first; the copy is looked for only when that disk is still in the drive.
bool CheckedDiskRequests::still_holding(int disk, const RequiredFile& copy) {
  return still_in_drive(disk) && drive_.holds(copy.name, copy.size);
}

void CheckedDiskRequests::judge_again(int disk) {
  take(disk, nullptr, false);
}

void CheckedDiskRequests::old_set_read(const FileTable& entries, int last_disk) {
  for (const FileRecord& entry : entries) {
    const std::string_view name =
        without_surrounding_blanks(std::string_view(entry.name.data(), entry.name.size()));
    // Noted before the drive is looked at, because the check below compares the disk with these
    // very entries.
    known_.note_file(entry.disk, name, {entry.size, 0, 0});
  }
  const std::optional<dos::MediumIdentity> medium = drive_.medium();
  if (!medium)
    return;
  // The index lies on the set's last disk, or alone on the disk after it when the last one was
  // full; a disk holding other files is not taken for either.
  const KnownDisk* const last = known_.find(last_disk);
  // One matching file of the last disk is enough. With no entry for that disk, last is null and
  // this stays false.
  const bool holds_some_of_last =
      last != nullptr && std::any_of(last->files.begin(), last->files.end(), [&](const auto& f) {
        return drive_.holds(f.first, f.second.size);
      });
  // With last disk 4, a disk holding one of its files becomes disk 4, one without any file becomes
  // disk 5, and one with only other files stays unnamed.
  if (holds_some_of_last)
    known_.note_medium(last_disk, *medium);
  else if (!drive_.holds_any_file())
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

// Without ask_first the disk in the drive is judged straight away, and the user hears of it only
// on a refusal. The loop has no limit of its own: it returns only with the disk taken.
void CheckedDiskRequests::take(int disk, const RequiredFile* required, bool ask_first) {
  if (ask_first)
    ask_for_set_disk(window_, disk);
  for (;;) {
    const DiskVerdict verdict = judge_disk(known_, disk, drive_, required);
    if (verdict.kind == DiskVerdict::Kind::taken) {
      known_.note_medium(disk, *drive_.medium());
      last_taken_ = disk;
      return;
    }
    const char letter = prompt_drive_letter(drive_number_);
    ask_for_disk(window_, disk,
                 refusal_text(verdict, disk, letter, required ? required->name : ""));
  }
}

// True only for the disk taken last, and only while the medium noted for it equals the one in the
// drive; an empty drive gives false.
bool CheckedDiskRequests::still_in_drive(int disk) const {
  if (disk != last_taken_)
    return false;
  const KnownDisk* const known = known_.find(disk);
  const std::optional<dos::MediumIdentity> medium = drive_.medium();
  return known != nullptr && known->medium && medium && *known->medium == *medium;
}
