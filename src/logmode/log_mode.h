#ifndef DSPAN_LOGMODE_LOG_MODE_H_
#define DSPAN_LOGMODE_LOG_MODE_H_

#include "disks/run_context.h"

/// Reads disks 1, 2, 3... until Escape and writes their listing as the index file on the disk
/// then in the run's drive; a disk read already is not listed again. Ends the run.
[[noreturn]] void run_log_mode(RunContext& run);

#endif  // DSPAN_LOGMODE_LOG_MODE_H_
