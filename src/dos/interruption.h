#ifndef DSPAN_DOS_INTERRUPTION_H_
#define DSPAN_DOS_INTERRUPTION_H_

#include <string_view>

namespace dos {

/// SIGINT, SIGTERM and SIGHUP end the run at once: the half-written copy is removed, the
/// terminal is given back with the cursor at the start of `cursor_row`, the user-abort message
/// ("/DSPAN: User invoked abort") is written and the status is 128 + the signal.
void install_interruption_handlers(int cursor_row);

/// Whether something stands in the rows below the window that an interruption must clear before
/// its closing line (a copy's progress).
void note_rows_below_window_in_use(bool in_use);

/// The host path of the copy target being written, removed by an interruption; empty when none.
void note_target_being_written(std::string_view host_path);

}  // namespace dos

#endif  // DSPAN_DOS_INTERRUPTION_H_
