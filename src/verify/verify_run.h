#ifndef DSPAN_VERIFY_VERIFY_RUN_H_
#define DSPAN_VERIFY_VERIFY_RUN_H_

#include <span>
#include <string>
#include <string_view>

#include "companion/companion.h"
#include "disks/run_context.h"

/// What a check of the set counted, for its summary.
struct VerifyCounts {
  int listed = 0;     ///< files the index lists
  int disks = 0;      ///< disks asked for
  int as_listed = 0;  ///< files found on their disks as the index lists them
  int compared = 0;   ///< sources found the same as their copies, byte for byte
};

/// The four-line summary of a check that reported `reports` things.
std::string verify_summary(const VerifyCounts& counts, int reports);

/// Reads the index of the run's set (its destination, as typed) from its last disk, then asks for
/// every disk from the first to the last and checks each: the files the index lists there, as it
/// lists them, no file it does not list, and each source `specifications` gather the same as its
/// copy. Ends the run.
[[noreturn]] void run_verify(const Companion& program, RunContext& run,
                             std::span<const std::string> specifications);

#endif  // DSPAN_VERIFY_VERIFY_RUN_H_
