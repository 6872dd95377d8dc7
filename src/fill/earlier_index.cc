/*
 * Looks the index up by its path first, so a disk without one passes silently, and a deletion that
 * fails is reported without stopping the run.
 */
#include "fill/earlier_index.h"

#include <optional>

#include "console/composed_message.h"
#include "dos/disk/files.h"
#include "dos/disk/find.h"
#include "table/index_file.h"

void remove_earlier_index(RunContext& run) {
  const std::string path = index_path(run.destination);
  const std::optional<dos::FindRecord> found = dos::find_entry(path);
  // A directory bearing the index's name is left alone.
  if (!found || (found->attribute & dos::attribute::directory) != 0)
    return;
  if (!dos::delete_file(path).ok())
    show_composed(
        run.window,
        ComposedMessage().words("An earlier set's index could not be removed:").name(path));
}
