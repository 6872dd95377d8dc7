#ifndef DSPAN_DRIVER_DISK_ORDER_H_
#define DSPAN_DRIVER_DISK_ORDER_H_

#include "table/file_table.h"

/// Orders the table by ascending `disk` (signed), dropped entries included, giving exactly the
/// order of the exchange sort that, for each position i and each later j, exchanges the whole
/// records when record j's disk is below record i's.
void sort_by_disk(FileTable& table);

#endif  // DSPAN_DRIVER_DISK_ORDER_H_
