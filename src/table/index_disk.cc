/*
 * Looks the index up afresh after each key, so swapping the disk and pressing a key is enough.
 */
#include "table/index_disk.h"

#include <optional>

#include "console/prompt.h"
#include "dos/disk/find.h"
#include "dos/program_end.h"

std::uint32_t wait_for_index_disk(Window& window, const std::string& path) {
  int key = window_prompt(window, "");
  for (;;) {
    if (key == escape_key)
      dos::end_by_user();
    const std::optional<dos::FindRecord> found = dos::find_entry(path);
    // A directory of that name is not taken for the index.
    if (found && (found->attribute & dos::attribute::directory) == 0)
      return found->size;
    key = window_prompt(window, "DSPAN.$$$ file not found");
  }
}
