#include "dos/program_end.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "dos/host/written_media.h"
#include "dos/screen/console_output.h"
#include "dos/screen/terminal.h"
#include "dos/screen/text_screen.h"

namespace dos {

namespace {

constexpr std::string_view line_end = "\r\n";
constexpr std::size_t abort_line_room = 128;

/// The message with CR LF in a fixed buffer, cut to what it holds.
struct AbortLine {
  std::array<char, abort_line_room> bytes{};
  std::size_t length = 0;
};

constexpr AbortLine make_abort_line(std::string_view message) {
  AbortLine line;
  const std::size_t kept = std::min(message.size(), abort_line_room - line_end.size());
  std::copy_n(message.begin(), kept, line.bytes.begin());
  std::copy(line_end.begin(), line_end.end(), line.bytes.begin() + kept);
  line.length = kept + line_end.size();
  return line;
}

// Ready from the start, so that an interruption handler only writes it.
AbortLine g_abort_line = make_abort_line("/DSPAN: User invoked abort");
int g_abort_status = 0;
std::string g_program_name = "dspan";

}  // namespace

void set_user_abort(std::string_view message, int status) {
  g_abort_line = make_abort_line(message);
  g_abort_status = status;
}

void set_program_name(std::string_view name) {
  g_program_name = name;
}

std::string named_report(std::string_view what) {
  return g_program_name + ": " + std::string(what);
}

void end_by_user() {
  const std::string_view line = user_abort_line();
  throw ProgramEnd{ProgramEnd::Kind::closing_message,
                   std::string(line.substr(0, line.size() - line_end.size())), g_abort_status};
}

std::string_view user_abort_line() {
  return {g_abort_line.bytes.data(), g_abort_line.length};
}

void end_with_closing_message(std::string_view message) {
  throw ProgramEnd{ProgramEnd::Kind::closing_message, std::string(message), 0};
}

void end_with_error_report(std::string_view report) {
  throw ProgramEnd{ProgramEnd::Kind::error_report, std::string(report), 1};
}

void exit_program(int status) {
  throw ProgramEnd{ProgramEnd::Kind::plain_exit, std::string(), status};
}

int finish_program(const ProgramEnd& end) {
  // Everything written goes on its medium before the last word: a run whose writing may not
  // be there does not end as if it were.
  const std::optional<SyncFailure> unsynced = sync_written_drives();
  // The window stays on the terminal; the message goes below it, at the screen's cursor.
  if (screen_touched())
    terminal_finish(text_screen());
  int status = end.status;
  switch (end.kind) {
    case ProgramEnd::Kind::closing_message:
      if (unsynced) {
        error_line(named_report(sync_failure_report(*unsynced)));
        status = 1;
      } else if (!console_line(end.text)) {
        error_line(named_report("the closing message cannot be written: " + end.text));
        status = 1;
      }
      break;
    case ProgramEnd::Kind::error_report:
      error_line(end.text);
      if (unsynced)
        error_line(named_report(sync_failure_report(*unsynced)));
      break;
    case ProgramEnd::Kind::plain_exit:
      if (unsynced) {
        error_line(named_report(sync_failure_report(*unsynced)));
        status = status == 0 ? 1 : status;
      }
      break;
  }
  // What the window would have drawn over comes after the last word of the run.
  write_kept_reports();
  return status;
}

}  // namespace dos
