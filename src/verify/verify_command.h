#ifndef DSPAN_VERIFY_VERIFY_COMMAND_H_
#define DSPAN_VERIFY_VERIFY_COMMAND_H_

#include <string>
#include <string_view>
#include <vector>

#include "companion/companion.h"
#include "disks/run_context.h"

inline constexpr Companion verify_program = {"dspan-verify", "/DSPAN-VERIFY", "BelTor DSPAN Verify",
                                             "VERIFY mode selected"};

/// The usage text, CR LF line ends.
std::string_view verify_usage_text();

/// Reads `arguments` (without the program's name): SET, then file specifications. Shows the
/// usage, or checks the set as `run`'s. Ends the run.
[[noreturn]] void run_verify_command(const std::vector<std::string>& arguments, RunContext& run);

#endif  // DSPAN_VERIFY_VERIFY_COMMAND_H_
