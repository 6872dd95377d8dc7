#include "dos/program_end.h"

#include "dos/disk/written_media.h"
#include "dos/screen/console_output.h"
#include "dos/screen/terminal.h"
#include "dos/screen/text_screen.h"

namespace dos {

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
  // The window stays on the terminal; the message goes below it, at the screen's cursor.
  if (screen_touched())
    terminal_finish(text_screen());
  switch (end.kind) {
    case ProgramEnd::Kind::closing_message:
      console_line(end.text);
      break;
    case ProgramEnd::Kind::error_report:
      error_line(end.text);
      break;
    case ProgramEnd::Kind::plain_exit:
      break;
  }
  // What the window would have drawn over comes after the last word of the run.
  write_kept_reports();
  sync_written_drives();
  return end.status;
}

}  // namespace dos
