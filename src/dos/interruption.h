#ifndef DSPAN_DOS_INTERRUPTION_H_
#define DSPAN_DOS_INTERRUPTION_H_

#include <string_view>

namespace dos {

/// SIGINT, SIGTERM and SIGHUP end the run at once: the half-written copy is removed, a guarded
/// source gets its mode back, the terminal is given back, "/DSPAN: User invoked abort" is
/// written and the status is 128 + the signal.
void install_interruption_handlers();

/// Remembers the mode of the source at DOS path `path` before its attributes are cleared for
/// the copy; an interruption until the release sets it back.
void guard_source_attributes(std::string_view path);
void release_source_attributes();

/// The host path of the copy target being written, removed by an interruption; empty when none.
void note_target_being_written(std::string_view host_path);

}  // namespace dos

#endif  // DSPAN_DOS_INTERRUPTION_H_
