#include <exception>
#include <string>

#include "console/prompt.h"
#include "dos/disk/media_settings.h"
#include "dos/disk/numbered_disks.h"
#include "dos/interruption.h"
#include "dos/program_end.h"
#include "dos/screen/terminal.h"
#include "driver/command_line.h"
#include "driver/session_state.h"

int main(int argc, char** argv) {
  SessionState state;
  state.arguments.assign(argv + 1, argv + argc);
  try {
    dos::check_media_settings();
    dos::check_numbered_drives();
    dos::install_interruption_handlers(prompt_box_row);
    dos::terminal_start();
    run_command_line(state);
  } catch (const dos::ProgramEnd& end) {
    return dos::finish_program(end);
  } catch (const std::bad_alloc&) {
    return dos::finish_program({dos::ProgramEnd::Kind::error_report, "DSPAN: out of memory", 1});
  }
}
