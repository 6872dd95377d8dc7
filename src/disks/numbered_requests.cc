/*
 * Serves drives whose disks are chosen by number instead of by a key press. A request shows its
 * text and switches the disk in the callback given to `window_notice`; a refused disk ends the run
 * with a report built from the verdict.
 */
#include "disks/numbered_requests.h"

#include <string>

#include "console/prompt.h"
#include "dos/disk/image_media.h"
#include "dos/program_end.h"

namespace {

/// Why an image is not ready, after a colon; nothing for a folder, which is simply not there.
std::string reason_not_ready(char letter) {
  // The colon is added only when there is a reason, so the report does not end in a bare one.
  const std::string reason = dos::why_image_not_ready(letter);
  return reason.empty() ? reason : ": " + reason;
}

}  // namespace

void insert_numbered_disk(Window& window, char letter, int disk, dos::MissingDisk missing,
                          bool with_end_line) {
  window_notice(window, disk_request_text(disk, {}, with_end_line),
                [&] { dos::insert_numbered_disk(letter, disk, missing); });
}

std::string numbered_disk_named(char letter, int disk) {
  return "disk " + std::to_string(disk) + " (" + dos::numbered_disk_path(letter, disk) + ")";
}

void end_with_refused_disk(char letter, int disk, const DiskVerdict& verdict,
                           std::string_view missing_file) {
  std::string why;
  switch (verdict.kind) {
    // Shares the wording of no_disk so that the switch covers every kind; `take` returns before a
    // taken verdict could get here.
    case DiskVerdict::Kind::taken:
    case DiskVerdict::Kind::no_disk:
      why = "is not ready" + reason_not_ready(letter);
      break;
    case DiskVerdict::Kind::other_disk:
      why = "is disk " + std::to_string(verdict.other) + " of the set";
      break;
    case DiskVerdict::Kind::not_that_disk:
      why = "holds none of the files the set has on disk " + std::to_string(disk);
      break;
    case DiskVerdict::Kind::file_missing:
      why = "does not hold " + std::string(missing_file);
      break;
  }
  // Disk 2 refused as disk 3 reads "disk 2 (disks/2) is disk 3 of the set".
  dos::end_with_error_report(dos::named_report(numbered_disk_named(letter, disk) + " " + why));
}

int insert_last_numbered_disk(Window& window, char letter) {
  const int last = dos::last_numbered_disk(letter);
  // A last number of 0 means no disk was found, so the report names disk 1 as the one missing.
  if (last == 0)
    dos::end_with_error_report(
        dos::named_report(numbered_disk_named(letter, 1) + " is not there: there is no set"));
  window_notice(window, "",
                [&] { dos::insert_numbered_disk(letter, last, dos::MissingDisk::left_out); });
  return last;
}
