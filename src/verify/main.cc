/*
 * Passes the command line, without the program's name, to the verify command, run under
 * run_companion.
 */
#include <string>
#include <vector>

#include "companion/command_line.h"
#include "disks/run_context.h"
#include "verify/verify_command.h"

int main(int argc, char** argv) {
  RunContext run;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return run_companion(verify_program, [&] { run_verify_command(arguments, run); });
}
