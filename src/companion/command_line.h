#ifndef DSPAN_COMPANION_COMMAND_LINE_H_
#define DSPAN_COMPANION_COMMAND_LINE_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "companion/companion.h"

/// The set argument, first of `arguments`, once the command line has been checked: with no
/// argument or a help request ("/H", "/h", "/?", "-h", "--help") the usage text is written and the
/// run ends; fewer than `least` arguments, or a set without its drive, end it with an error report.
std::string checked_set(const Companion& program, const std::vector<std::string>& arguments,
                        std::size_t least, std::string_view usage);

/// Runs a companion program's `run` from the start of the process to its end, as dspan runs:
/// interruptions handled, the terminal taken and given back, every way out made in one place.
/// Returns the exit status.
int run_companion(const Companion& program, const std::function<void()>& run);

#endif  // DSPAN_COMPANION_COMMAND_LINE_H_
