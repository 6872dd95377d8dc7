#include <string>
#include <vector>

#include "plan/plan_command.h"

int main(int argc, char** argv) {
  return run_plan_program(std::vector<std::string>(argv + 1, argv + argc));
}
