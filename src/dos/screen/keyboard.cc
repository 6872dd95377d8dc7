#include "dos/screen/keyboard.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "dos/program_end.h"
#include "dos/screen/key_decoder.h"
#include "dos/screen/terminal.h"
#include "dos/screen/text_screen.h"

namespace dos {

namespace {

// An Escape that nothing follows within this time is the Escape key itself.
constexpr int escape_wait_ms = 50;

// The modes of standard input while a key wait has it raw, for the interruption handler.
termios g_saved_modes{};
volatile sig_atomic_t g_raw = 0;

[[noreturn]] void end_of_input() {
  end_by_user();
}

/// Standard input in raw mode for the length of one key wait, type-ahead discarded.
class RawInput {
 public:
  RawInput() {
    if (tcgetattr(STDIN_FILENO, &g_saved_modes) != 0)
      return;
    termios raw = g_saved_modes;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_raw = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    // What was typed before the wait is not an answer to it.
    tcflush(STDIN_FILENO, TCIFLUSH);
  }
  RawInput(const RawInput&) = delete;
  RawInput& operator=(const RawInput&) = delete;
  ~RawInput() { restore_key_wait_modes(); }
};

/// One byte of standard input; none at its end.
std::optional<unsigned char> read_byte() {
  unsigned char byte = 0;
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, &byte, 1);
    if (got == 1)
      return byte;
    if (got < 0 && errno == EINTR)
      continue;
    return std::nullopt;
  }
}

/// A key from input that is not a terminal: every byte a key, a line feed as Enter.
Key read_plain_key() {
  const std::optional<unsigned char> byte = read_byte();
  if (!byte)
    end_of_input();
  const int key = *byte == '\n' ? '\r' : *byte;
  if (key != 0)
    return Key{key, 0};
  const std::optional<unsigned char> scan_code = read_byte();
  if (!scan_code)
    end_of_input();
  return Key{0, *scan_code};
}

/// Holds window size changes back except inside the wait itself, so that one arriving just
/// before the wait cannot leave it asleep with the screen drawn at the old size.
class HeldWindowChanges {
 public:
  HeldWindowChanges() {
    sigset_t window_change;
    sigemptyset(&window_change);
    sigaddset(&window_change, SIGWINCH);
    sigprocmask(SIG_BLOCK, &window_change, &original_);
  }
  ~HeldWindowChanges() { sigprocmask(SIG_SETMASK, &original_, nullptr); }
  HeldWindowChanges(const HeldWindowChanges&) = delete;
  HeldWindowChanges& operator=(const HeldWindowChanges&) = delete;

  const sigset_t& original() const { return original_; }

 private:
  sigset_t original_;
};

/// Waits until standard input has a byte or `timeout_ms` passes (-1: no limit). A window size
/// change wakes the wait and redraws the screen. false on a timeout.
bool wait_for_input(int timeout_ms) {
  HeldWindowChanges held;
  for (;;) {
    if (terminal_resized())
      screen_show();
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    const int ready = ppoll(&input, 1, timeout_ms < 0 ? nullptr : &timeout, &held.original());
    if (ready > 0)
      return true;
    if (ready == 0)
      return false;
    if (errno != EINTR)
      return true;  // let the read report what is wrong
  }
}

/// A key from a terminal in raw mode, escape sequences decoded.
Key read_terminal_key() {
  RawInput raw;
  std::array<unsigned char, 64> pending{};
  std::size_t size = 0;
  for (;;) {
    const bool more = wait_for_input(size == 0 ? -1 : escape_wait_ms);
    if (more) {
      const ssize_t got = read(STDIN_FILENO, pending.data() + size, pending.size() - size);
      if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
        end_of_input();
      if (got > 0)
        size += static_cast<std::size_t>(got);
    }
    const DecodedKey decoded = decode_key(std::span(pending.data(), size), !more);
    if (decoded.complete)
      return Key{decoded.key, decoded.extended};  // what follows is type-ahead of the next wait
    if (decoded.consumed > 0 || size == pending.size()) {
      // Not a key: drop it and wait on.
      const std::size_t dropped = decoded.consumed > 0 ? decoded.consumed : size;
      std::copy(pending.begin() + dropped, pending.begin() + size, pending.begin());
      size -= dropped;
    }
  }
}

}  // namespace

void restore_key_wait_modes() {
  if (g_raw) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
    g_raw = 0;
  }
}

Key key_read() {
  screen_show();
  return isatty(STDIN_FILENO) ? read_terminal_key() : read_plain_key();
}

}  // namespace dos
