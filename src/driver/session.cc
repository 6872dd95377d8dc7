#include "driver/session.h"

#include "dos/program_end.h"

void run_session(SessionState&) {
  dos::end_with_error_report("dspan: modes N and U are not built yet");
}
