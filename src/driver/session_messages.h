#ifndef DSPAN_DRIVER_SESSION_MESSAGES_H_
#define DSPAN_DRIVER_SESSION_MESSAGES_H_

#include <string>

#include "fill/assign.h"
#include "table/index_file.h"

/// The four-line request for the last disk of the old set that opens an update.
std::string update_request_message();

/// The four-line closing summary: this session's files and bytes, then what the new index lists
/// on how many disks (`disks`: the highest disk holding a file of the set).
std::string closing_summary(const MoveCounters& moved, const IndexTotals& totals, int disks);

#endif  // DSPAN_DRIVER_SESSION_MESSAGES_H_
