#ifndef DSPAN_DOS_SCREEN_TERMINAL_H_
#define DSPAN_DOS_SCREEN_TERMINAL_H_

#include <optional>

#include "dos/screen/text_screen.h"

namespace dos {

/// Finds the terminal the screen is drawn on (standard output, else /dev/tty, else none), reads
/// its size and NO_COLOR and sets the screen's mode and columns from them.
void terminal_start();

/// The columns and rows a terminal shows.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

/// The size of the terminal the screen is drawn on; nothing when it is drawn nowhere.
std::optional<TerminalSize> terminal_size();

/// Draws what changed on the screen since the last call; everything after a size change.
void terminal_show(const TextScreen& screen);

/// Colours reset, cursor shown, cursor at `screen`'s cursor. Safe to call more than once.
void terminal_restore(const TextScreen& screen);

/// The end of the run: draws what changed and gives the terminal back. Lines written to the
/// terminal since the last drawing stay as they are, with the cursor after them.
void terminal_finish(const TextScreen& screen);

/// The descriptor the screen is drawn on, -1 for none. Signal-safe.
int terminal_fd();

/// Whether anything has been drawn on the terminal. Signal-safe.
bool terminal_drawn_on();

/// Whether the window size changed since the screen was last drawn.
bool terminal_resized();

/// Other output goes to the terminal now: it starts at `screen`'s cursor in plain colours, and
/// the next show draws everything.
void terminal_forget_drawn(const TextScreen& screen);

}  // namespace dos

#endif  // DSPAN_DOS_SCREEN_TERMINAL_H_
