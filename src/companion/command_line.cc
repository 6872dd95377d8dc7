/*
 * Checks a companion program's command line and carries its run from start to exit status. Ends of
 * the run travel as dos::ProgramEnd exceptions, which run_companion turns into the status it
 * returns. checked_set ends a run the same way, so it belongs inside the run function, where that
 * exception is caught and the terminal has been started.
 */
#include "companion/command_line.h"

#include <new>

#include "console/prompt.h"
#include "dos/disk/drive_lock.h"
#include "dos/disk/drives.h"
#include "dos/disk/media_settings.h"
#include "dos/disk/numbered_disks.h"
#include "dos/disk/paths.h"
#include "dos/interruption.h"
#include "dos/program_end.h"
#include "dos/screen/console_output.h"
#include "dos/screen/terminal.h"

namespace {

/// DOS's "/?" and "/H", and the "-h" and "--help" a Linux user types first.
bool asks_for_help(std::string_view argument) {
  // Two characters decide the slash forms, so "/HELP" asks for help too, while "-h" must match
  // whole: "-hx" does not.
  const std::string_view start = argument.substr(0, 2);
  return start == "/H" || start == "/h" || start == "/?" || argument == "-h" ||
         argument == "--help";
}

[[noreturn]] void report_error(const Companion& program, std::string_view what) {
  dos::end_with_error_report(std::string(program.name) + ": " + std::string(what));
}

}  // namespace

std::string checked_set(const Companion& program, const std::vector<std::string>& arguments,
                        std::size_t least, std::string_view usage) {
  if (arguments.empty() || asks_for_help(arguments.front())) {
    dos::console_write(usage);
    dos::end_with_closing_message(std::string(program.closing) + ": $End");
  }
  if (arguments.size() < least)
    report_error(program, "not enough arguments; with none, the usage is shown");
  const std::string& set = arguments.front();
  // The length is tested first, so a lone "A" is refused before set[1] is read.
  if (set.size() < 2 || set[1] != ':')
    report_error(program, "the set " + set + " MUST contain drive info, as A: or A:\\SAVE");
  // A run of dspan writing the set's disks meanwhile would make them neither old nor new.
  const char letter = dos::upper_case(set[0]);
  dos::check_drive_named(letter);
  const dos::DriveClaim claim = dos::claim_drive(letter);
  const std::string drive = std::string("drive ") + letter + ":";
  if (claim.outcome == dos::DriveClaim::Outcome::in_use)
    report_error(program, drive + " is in use by another run of dspan");
  if (claim.outcome == dos::DriveClaim::Outcome::failed)
    report_error(program, drive + " cannot be claimed for this run: " + claim.reason);
  return set;
}

int run_companion(const Companion& program, const std::function<void()>& run) {
  try {
    dos::set_user_abort(std::string(program.closing) + ": User invoked abort", stopped_status);
    dos::set_program_name(program.name);
    dos::check_media_settings();
    dos::check_numbered_drives();
    dos::install_interruption_handlers(prompt_box_row);
    dos::terminal_start();
    run();
    // A run that simply returns ends with status 0; one with another status to give must end
    // itself before returning.
    dos::exit_program(0);
  } catch (const dos::ProgramEnd& end) {
    return dos::finish_program(end);
  } catch (const std::bad_alloc&) {
    // Memory running out is no ProgramEnd, so one is built here to leave by the same way out, with
    // status 1.
    return dos::finish_program(
        {dos::ProgramEnd::Kind::error_report, std::string(program.name) + ": out of memory", 1});
  }
}
