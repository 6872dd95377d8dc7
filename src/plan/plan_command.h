#ifndef DSPAN_PLAN_PLAN_COMMAND_H_
#define DSPAN_PLAN_PLAN_COMMAND_H_

#include <string>
#include <string_view>
#include <vector>

#include "companion/companion.h"
#include "disks/run_context.h"

inline constexpr Companion plan_program = {"dspan-plan", "/DSPAN-PLAN", "BelTor DSPAN Plan", ""};

/// Plans the set `arguments` name ("-v", the destination, the file specifications) on empty
/// disks of the drive's declared medium and writes the plan on standard output; nothing is
/// asked for or written, and `run` takes the destination but no disks. Ends the run: status 0
/// when every file has a disk, 1 when some are left out.
[[noreturn]] void run_plan_command(const std::vector<std::string>& arguments, RunContext& run);

/// Runs `arguments` as dspan-plan from the start of the process to its end; the exit status.
int run_plan_program(const std::vector<std::string>& arguments, RunContext& run);

#endif  // DSPAN_PLAN_PLAN_COMMAND_H_
