#ifndef DSPAN_FILL_EARLIER_INDEX_H_
#define DSPAN_FILL_EARLIER_INDEX_H_

#include "disks/run_context.h"

/// Removes the index an earlier set left in the run's destination on the disk in the drive: once
/// this run copies onto the disk, that index would list files that are no longer as it says. Says
/// so in the window when the index cannot be removed.
void remove_earlier_index(RunContext& run);

#endif  // DSPAN_FILL_EARLIER_INDEX_H_
