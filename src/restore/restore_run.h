#ifndef DSPAN_RESTORE_RESTORE_RUN_H_
#define DSPAN_RESTORE_RESTORE_RUN_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "companion/companion.h"
#include "disks/run_context.h"

/// What a restore counted, for its summary.
struct RestoreCounts {
  int restored = 0;
  std::int64_t bytes = 0;
  int kept = 0;
  int missing = 0;
  int differing = 0;
};

/// The four-line summary of a restore.
std::string restore_summary(const RestoreCounts& counts);

/// Reads the index of the run's set (its destination, as typed) from its last disk, then asks,
/// in ascending order, for each disk that holds a file `names` choose (every file when none)
/// and writes those files into the host directory `target`, made when missing. Ends the run.
[[noreturn]] void run_restore(const Companion& program, RunContext& run, std::string_view target,
                              std::span<const std::string> names);

#endif  // DSPAN_RESTORE_RESTORE_RUN_H_
