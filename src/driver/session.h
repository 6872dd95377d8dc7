#ifndef DSPAN_DRIVER_SESSION_H_
#define DSPAN_DRIVER_SESSION_H_

#include "driver/session_state.h"

/// Runs a session of mode N or U from its opening to the closing summary. Ends the run.
[[noreturn]] void run_session(SessionState& state);

#endif  // DSPAN_DRIVER_SESSION_H_
