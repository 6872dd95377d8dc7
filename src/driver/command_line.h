#ifndef DSPAN_DRIVER_COMMAND_LINE_H_
#define DSPAN_DRIVER_COMMAND_LINE_H_

#include <span>
#include <string>
#include <string_view>

#include "driver/session_state.h"

inline constexpr std::string_view window_title = "BelTor DSPAN ver920827";

/// The usage text exactly as written to the console, CR LF line ends.
std::string_view usage_text();

/// The hidden message, unscrambled.
std::string hidden_message();

/// The hidden message as the program holds it: every byte combined with one fixed byte.
std::span<const unsigned char> hidden_message_stored();

/// Reads the command line in `state.arguments` and runs the mode it selects. Ends the run.
[[noreturn]] void run_command_line(SessionState& state);

#endif  // DSPAN_DRIVER_COMMAND_LINE_H_
