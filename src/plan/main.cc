#include <string>
#include <vector>

#include "disks/run_context.h"
#include "plan/plan_command.h"

int main(int argc, char** argv) {
  // No window is shown: the plan is plain text, and the window's lines stay in memory.
  RunContext run;
  return run_plan_program(std::vector<std::string>(argv + 1, argv + argc), run);
}
