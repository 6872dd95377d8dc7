#ifndef DSPAN_DOS_SCREEN_CONSOLE_OUTPUT_H_
#define DSPAN_DOS_SCREEN_CONSOLE_OUTPUT_H_

#include <string>
#include <string_view>

namespace dos {

/// Writes bytes to standard output as they stand (the usage text, console lines); false when
/// not all of them could be written.
bool console_write(std::string_view bytes);

/// `text` with every control byte written as \xNN: a file name in a console line or an error
/// report cannot steer the terminal.
std::string printable(std::string_view text);

/// Writes `text` as a console line of its own: an open line is ended first, then CR LF follows.
/// Control bytes in it are made printable. False when it could not be written whole.
bool console_line(std::string_view text);

/// Writes one line to standard error, control bytes made printable.
void error_line(std::string_view text);

/// Whether the last byte written to standard output ended an open line. Signal-safe.
bool console_line_open();

/// Writes all of `bytes` to `fd`, retrying after short writes and interruptions; false when a
/// write fails. Signal-safe.
bool write_all(int fd, std::string_view bytes);

/// A report line on standard error, control bytes made printable: written now, or kept until
/// the end of the run when standard error is the terminal the window is drawn on, which would
/// draw over it.
void report_line(std::string_view text);

/// The line that ends standard error at the end of the run, after the kept reports; empty for
/// none. Each call replaces the one before.
void set_closing_report(std::string_view text);

/// Writes the kept report lines, then the closing report, on standard error, once. Signal-safe.
void write_kept_reports();

}  // namespace dos

#endif  // DSPAN_DOS_SCREEN_CONSOLE_OUTPUT_H_
