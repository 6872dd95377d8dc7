#ifndef DSPAN_DOS_SCREEN_KEYBOARD_H_
#define DSPAN_DOS_SCREEN_KEYBOARD_H_

namespace dos {

/// One key as the BIOS reports it.
struct Key {
  int key = 0;       ///< the character code, 0 for an extended key
  int extended = 0;  ///< the scan code of an extended key, else 0
};

/// Waits for one key on standard input, type-ahead discarded, no echo, Ctrl-C an ordinary key.
/// End of
/// input ends the run as its user stopping it does ("/DSPAN: User invoked abort").
Key key_read();

/// Gives the terminal its own modes back if a key wait has it in raw mode. Signal-safe.
void restore_key_wait_modes();

}  // namespace dos

#endif  // DSPAN_DOS_SCREEN_KEYBOARD_H_
