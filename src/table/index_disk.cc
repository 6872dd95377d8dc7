/*
 * Finds the index file and gives its size: a numbered drive is sent to its last disk and looked at
 * once, while any other drive is prompted for again until the file turns up or Escape ends the
 * run.
 */
#include "table/index_disk.h"

#include <optional>

#include "console/prompt.h"
#include "disks/numbered_requests.h"
#include "dos/disk/find.h"
#include "dos/disk/image_media.h"
#include "dos/program_end.h"

namespace {

/// A numbered drive's last disk holds the index, or there is none to read: asking again would
/// find the same disk.
std::uint32_t take_numbered_index_disk(Window& window, const std::string& path) {
  const char letter = path.front();
  const int last = insert_last_numbered_disk(window, letter);
  const std::optional<dos::FindRecord> found = dos::find_entry(path);
  // Tested before the missing file, since an image that is not ready would otherwise be reported
  // as a disk without an index.
  if (!found && !dos::why_image_not_ready(letter).empty())
    dos::end_with_error_report(dos::named_report(
        numbered_disk_named(letter, last) + " is not ready: " + dos::why_image_not_ready(letter)));
  if (!found || (found->attribute & dos::attribute::directory) != 0)
    dos::end_with_error_report(dos::named_report(numbered_disk_named(letter, last) +
                                                 ", the last there is, holds no " + path));
  return found->size;
}

}  // namespace

std::uint32_t wait_for_index_disk(Window& window, const std::string& path) {
  if (path.size() >= 2 && path[1] == ':' && dos::is_numbered_drive(path.front()))
    return take_numbered_index_disk(window, path);
  // The first prompt comes before any look at the drive, so even a disk already in it waits for a
  // key.
  int key = window_prompt(window, "");
  for (;;) {
    if (key == escape_key)
      dos::end_by_user();
    const std::optional<dos::FindRecord> found = dos::find_entry(path);
    if (found && (found->attribute & dos::attribute::directory) == 0)
      return found->size;
    key = window_prompt(window, "DSPAN.$$$ file not found");
  }
}
