#ifndef DSPAN_DOS_CONSOLE_OUTPUT_H_
#define DSPAN_DOS_CONSOLE_OUTPUT_H_

#include <string_view>

namespace dos {

/// Writes bytes to standard output as they stand (the usage text, console lines).
void console_write(std::string_view bytes);

/// Writes `text` as a console line of its own: an open line is ended first, then CR LF follows.
void console_line(std::string_view text);

/// Writes one line to standard error.
void error_line(std::string_view text);

}  // namespace dos

#endif  // DSPAN_DOS_CONSOLE_OUTPUT_H_
