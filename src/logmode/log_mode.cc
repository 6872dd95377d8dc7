#include "logmode/log_mode.h"

#include "dos/program_end.h"

void run_log_mode(std::string_view, Window&) {
  dos::end_with_error_report("dspan: mode L is not built yet");
}
