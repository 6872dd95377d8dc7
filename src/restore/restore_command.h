#ifndef DSPAN_RESTORE_RESTORE_COMMAND_H_
#define DSPAN_RESTORE_RESTORE_COMMAND_H_

#include <string>
#include <string_view>
#include <vector>

#include "companion/companion.h"
#include "disks/run_context.h"

inline constexpr Companion restore_program = {"dspan-restore", "/DSPAN-RESTORE",
                                              "BelTor DSPAN Restore", "RESTORE mode selected"};

/// The usage text, CR LF line ends.
std::string_view restore_usage_text();

/// Reads `arguments` (without the program's name): SET, TARGET, then names. Shows the usage, or
/// restores the files of the set as `run`'s. Ends the run.
[[noreturn]] void run_restore_command(const std::vector<std::string>& arguments, RunContext& run);

#endif  // DSPAN_RESTORE_RESTORE_COMMAND_H_
