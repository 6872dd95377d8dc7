#ifndef DSPAN_TABLE_LISTED_DISKS_H_
#define DSPAN_TABLE_LISTED_DISKS_H_

#include <vector>

#include "disks/set_disks.h"
#include "table/file_table.h"
#include "table/index_file.h"

/// What the old index's `entries` list on each disk: names and sizes, dates not known.
SetDisks listed_disks(const FileTable& entries);

/// What the index `lines` list on each disk: names and sizes, dates not known.
SetDisks listed_disks(const std::vector<IndexLine>& lines);

#endif  // DSPAN_TABLE_LISTED_DISKS_H_
