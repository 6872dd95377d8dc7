/*
 * Holds the usage text and starts a check from the arguments. The set is checked first and kept in
 * the run, then the window is opened, because run_verify reads the one and writes to the other.
 * The remaining arguments are the sources to compare.
 */
#include "verify/verify_command.h"

#include <span>

#include "companion/command_line.h"
#include "dos/program_end.h"
#include "verify/verify_run.h"

namespace {

constexpr std::string_view usage =
    "BelTor DSPAN Verify\r\n"
    "\r\n"
    "DSPAN-VERIFY set file file file....\r\n"
    "WHERE: set  = drive and directory of the set...MUST include drive\r\n"
    "              ex: A: or A:\\SAVE\r\n"
    "       file = filespec of the sources to compare...may contain wildcards\r\n"
    "              ex: C:\\TEMP\\*.* (none: the disks alone are checked)\r\n"
    "\r\n"
    "Asks for every disk of the set, checks each file the index lists there,\r\n"
    "names files it does not list, and compares each source with its copy.\r\n";

}  // namespace

std::string_view verify_usage_text() {
  return usage;
}

void run_verify_command(const std::vector<std::string>& arguments, RunContext& run) {
  run.destination = checked_set(verify_program, arguments, 1, usage);
  window_open(run.window, verify_program.title);
  // Leaving out the set needs at least one argument, so checked_set must not return without one.
  run_verify(verify_program, run, std::span(arguments).subspan(1));
}
