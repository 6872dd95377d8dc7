#ifndef DSPAN_DOS_SCREEN_KEYBOARD_H_
#define DSPAN_DOS_SCREEN_KEYBOARD_H_

namespace dos {

/// Waits for one key on standard input, type-ahead discarded, no echo, Ctrl-C an ordinary key.
/// `key` is the character code (0 for an extended key), `extended` the scan code or 0. End of
/// input ends the run as its user stopping it does ("/DSPAN: User invoked abort").
void key_read(int& key, int& extended);

/// Gives the terminal its own modes back if a key wait has it in raw mode. Signal-safe.
void restore_key_wait_modes();

}  // namespace dos

#endif  // DSPAN_DOS_SCREEN_KEYBOARD_H_
