#ifndef DSPAN_DRIVER_SESSION_STATE_H_
#define DSPAN_DRIVER_SESSION_STATE_H_

#include <string>
#include <vector>

#include "disks/run_context.h"
#include "fill/assign.h"

/// The one process-wide state of a run, owned by main and handed down by reference.
struct SessionState {
  std::vector<std::string> arguments;  ///< the command line without the program's name
  bool new_set = true;
  MoveCounters moved;
  int resume_disk = 1;
  RunContext run;  ///< its destination argument 2 exactly as typed
};

#endif  // DSPAN_DRIVER_SESSION_STATE_H_
