/*
 * Hands the arguments after the program's name, and one window, to the restore command inside
 * run_companion.
 */
#include <string>
#include <vector>

#include "companion/command_line.h"
#include "console/window.h"
#include "restore/restore_command.h"

int main(int argc, char** argv) {
  Window window;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return run_companion(restore_program, [&] { run_restore_command(arguments, window); });
}
