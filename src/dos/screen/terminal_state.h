#ifndef DSPAN_DOS_SCREEN_TERMINAL_STATE_H_
#define DSPAN_DOS_SCREEN_TERMINAL_STATE_H_

// What the screen, keyboard, console and interruption services know of each other. The
// functions marked so may be called from a signal handler.

#include <string_view>

namespace dos {

/// Whether any screen operation has drawn on the virtual screen.
bool screen_touched();

/// The descriptor the screen is drawn on, -1 for none. Signal-safe.
int terminal_fd();

/// Whether anything has been drawn on the terminal. Signal-safe.
bool terminal_drawn_on();

/// Whether the window size changed since the screen was last drawn.
bool terminal_resized();

/// Other output goes to the terminal now: it starts at the screen's cursor in plain colours,
/// and the next show draws everything.
void terminal_forget_drawn();

/// Whether the last byte written to standard output ended an open line. Signal-safe.
bool console_line_open();

/// Gives the terminal its own modes back if a key wait has it in raw mode. Signal-safe.
void restore_key_wait_modes();

/// Writes all of `bytes` to `fd`, retrying after short writes and interruptions; false when a
/// write fails. Signal-safe.
bool write_all(int fd, std::string_view bytes);

}  // namespace dos

#endif  // DSPAN_DOS_SCREEN_TERMINAL_STATE_H_
