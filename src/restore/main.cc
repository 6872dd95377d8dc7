/*
 * Passes the arguments, without the program's name, to run_restore_command inside run_companion,
 * which gives the exit status.
 */
#include <string>
#include <vector>

#include "companion/command_line.h"
#include "disks/run_context.h"
#include "restore/restore_command.h"

int main(int argc, char** argv) {
  RunContext run;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return run_companion(restore_program, [&] { run_restore_command(arguments, run); });
}
