/*
 * Checks the command line, opens the window and hands over to run_restore, which ends the run. The
 * set goes into the run's destination, where the restore looks for it; target and names are passed
 * as views of `arguments`.
 */
#include "restore/restore_command.h"

#include <span>

#include "companion/command_line.h"
#include "dos/program_end.h"
#include "restore/restore_run.h"

namespace {

constexpr std::string_view usage =
    "BelTor DSPAN Restore\r\n"
    "\r\n"
    "DSPAN-RESTORE set target name name name....\r\n"
    "WHERE: set    = drive and directory of the set...MUST include drive\r\n"
    "                ex: A: or A:\\SAVE\r\n"
    "       target = directory the files are restored into, made when missing\r\n"
    "                ex: restored or /home/me/restored\r\n"
    "       name   = names of the set's files...may contain wildcards\r\n"
    "                ex: *.TXT or REPORT.DOC (none: every file)\r\n"
    "\r\n"
    "Asks for the last disk of the set, then for each disk holding a chosen\r\n"
    "file; a file already in the target is never replaced.\r\n";

}  // namespace

std::string_view restore_usage_text() {
  return usage;
}

void run_restore_command(const std::vector<std::string>& arguments, RunContext& run) {
  run.destination = checked_set(restore_program, arguments, 2, usage);
  // The second argument is read without a test of the count, so checked_set has to come first.
  if (arguments[1].empty())
    dos::end_with_error_report("dspan-restore: the target directory is an empty name");
  window_open(run.window, restore_program.title);
  const std::span<const std::string> rest(arguments);
  // For "A: restored *.TXT" the target is "restored" and the names are "*.TXT"; with two arguments
  // the names are empty, which chooses every file.
  run_restore(restore_program, run, rest[1], rest.subspan(2));
}
