#ifndef DSPAN_DOS_PROGRAM_END_H_
#define DSPAN_DOS_PROGRAM_END_H_

#include <string>
#include <string_view>

namespace dos {

/// Every way out of a run: thrown where the run ends, caught once in main, so that RAII closes
/// files and gives the terminal back on every path.
struct ProgramEnd {
  enum class Kind {
    closing_message,  ///< one line on standard output, CR LF, status 0
    error_report,     ///< one line on standard error, status 1
    plain_exit,       ///< nothing more is written
  };
  Kind kind;
  std::string text;
  int status;
};

/// The closing message of a run that did all it set out to do.
inline constexpr std::string_view end_message = "/DSPAN: $End";

/// Ends the run with a closing message (end_message and the like), exit status 0.
[[noreturn]] void end_with_closing_message(std::string_view message);

/// Ends the run with an error report on standard error, exit status 1.
[[noreturn]] void end_with_error_report(std::string_view report);

/// Ends the run with the given status and nothing more written.
[[noreturn]] void exit_program(int status);

/// How a run its user stops ends (Escape at a disk request, end of input at a key wait): the
/// closing `message` and exit `status`. Until set, "/DSPAN: User invoked abort" and status 0.
void set_user_abort(std::string_view message, int status);

/// Names the program that every report on standard error begins with; until set, "dspan".
void set_program_name(std::string_view name);

/// `what`, after the program's name and a colon: a report as standard error shows it.
std::string named_report(std::string_view what);

/// Ends the run as its user asked, with the message and status of set_user_abort.
[[noreturn]] void end_by_user();

/// The user-abort message with its CR LF, as an interruption writes it. Signal-safe.
std::string_view user_abort_line();

/// Does the end-of-program work for `end`: the screen shown, the terminal given back, the
/// message written, everything written on its medium. Returns the exit status.
int finish_program(const ProgramEnd& end);

}  // namespace dos

#endif  // DSPAN_DOS_PROGRAM_END_H_
