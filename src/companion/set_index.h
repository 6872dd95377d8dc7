#ifndef DSPAN_COMPANION_SET_INDEX_H_
#define DSPAN_COMPANION_SET_INDEX_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "companion/companion.h"
#include "disks/checked_requests.h"
#include "disks/run_context.h"
#include "table/index_file.h"

/// The set as its index lists it.
struct SetIndex {
  std::vector<IndexLine> files;  ///< in the order of the index lines
  int last_disk = 0;             ///< the highest disk a line names
};

/// The index's files disk by disk, each disk's in the order of the lines.
using FilesByDisk = std::map<int, std::vector<const IndexLine*>>;

/// `files` grouped by the disk the index puts them on.
FilesByDisk files_by_disk(const std::vector<IndexLine>& files);

/// How a companion judges each disk put in, as dspan judges its own but by the names the index
/// lists there alone, and keeping the root of every disk seen; `set` as typed.
DiskCheck companion_disk_check(std::string_view set);

/// The four-line request for the last disk of the set, opened by `opening`.
std::string last_disk_request(std::string_view opening);

/// Gives the run, whose destination is the set as typed, its drive and disk requests that judge
/// each disk as companion_disk_check says; returns those requests.
CheckedDiskRequests& take_set_disks(RunContext& run);

/// Asks for the last disk of the run's set until the disk in the drive holds its index, reads
/// the index with the same strict reader as an update and tells the run's disks what it
/// lists; the index stays on the disk as it is. A damaged index ends the run with an error
/// report; Escape ends it as its user asked.
SetIndex read_set_index(const Companion& program, RunContext& run);

#endif  // DSPAN_COMPANION_SET_INDEX_H_
