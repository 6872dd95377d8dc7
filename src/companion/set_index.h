#ifndef DSPAN_COMPANION_SET_INDEX_H_
#define DSPAN_COMPANION_SET_INDEX_H_

#include <string_view>
#include <vector>

#include "companion/companion.h"
#include "console/window.h"
#include "table/index_file.h"

/// The set as its index lists it.
struct SetIndex {
  std::vector<IndexLine> files;  ///< in the order of the index lines
  int last_disk = 0;             ///< the highest disk a line names
};

/// The four-line request for the last disk of the set, opened by `opening`.
std::string last_disk_request(std::string_view opening);

/// Asks for the last disk of `set` until the disk in the drive holds its index, and reads the
/// index with the same strict reader as an update; the index stays on the disk as it is. A
/// damaged index ends the run with an error report; Escape ends it as its user asked.
SetIndex read_set_index(const Companion& program, Window& window, std::string_view set);

#endif  // DSPAN_COMPANION_SET_INDEX_H_
