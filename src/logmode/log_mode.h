#ifndef DSPAN_LOGMODE_LOG_MODE_H_
#define DSPAN_LOGMODE_LOG_MODE_H_

#include <string_view>

#include "console/window.h"

/// Reads disks 1, 2, 3... until Escape and writes their listing as the index file on the disk
/// then in the drive; a disk read already is not listed again. `drive` is the destination's
/// drive, 1 for A. Ends the run.
[[noreturn]] void run_log_mode(std::string_view destination, int drive, Window& window);

#endif  // DSPAN_LOGMODE_LOG_MODE_H_
