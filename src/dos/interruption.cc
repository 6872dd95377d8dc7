#include "dos/interruption.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <string>

#include "dos/program_end.h"
#include "dos/screen/console_output.h"
#include "dos/screen/keyboard.h"
#include "dos/screen/terminal.h"

namespace dos {

namespace {

// Everything the handler needs is kept here ready, so that it only unlinks and writes.
using PathBuffer = std::array<char, 4096>;

PathBuffer g_target{};
volatile sig_atomic_t g_target_noted = 0;
volatile sig_atomic_t g_rows_below_in_use = 0;

// Clears from the cursor to the end of the screen.
constexpr std::string_view clear_below = "\x1b[J";

// Colours reset, cursor shown and placed: made when the handlers are installed.
std::array<char, 32> g_give_back{};
std::size_t g_give_back_size = 0;

constexpr std::array<int, 3> ending_signals = {SIGINT, SIGTERM, SIGHUP};

/// Copies `path` into `buffer` with its NUL; false when it does not fit.
bool store_path(PathBuffer& buffer, std::string_view path) {
  if (path.empty() || path.size() >= buffer.size())
    return false;
  path.copy(buffer.data(), path.size());
  buffer[path.size()] = '\0';
  return true;
}

extern "C" void on_ending_signal(int signal_number) {
  if (g_target_noted)
    unlink(g_target.data());
  restore_key_wait_modes();
  const int fd = terminal_fd();
  if (fd >= 0 && terminal_drawn_on()) {
    write_all(fd, std::string_view(g_give_back.data(), g_give_back_size));
    if (g_rows_below_in_use)
      write_all(fd, clear_below);
  }
  if (console_line_open())
    write_all(STDOUT_FILENO, "\r\n");
  write_all(STDOUT_FILENO, user_abort_line());
  write_kept_reports();
  _exit(128 + signal_number);
}

}  // namespace

void install_interruption_handlers(int cursor_row) {
  const std::string give_back = "\x1b[0m\x1b[?25h\x1b[" + std::to_string(cursor_row) + ";1H";
  g_give_back_size = give_back.copy(g_give_back.data(), g_give_back.size());
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : ending_signals)
    sigaddset(&action.sa_mask, signal_number);
  for (const int signal_number : ending_signals) {
    struct sigaction previous {};
    sigaction(signal_number, nullptr, &previous);
    // A run started with the signal ignored (nohup, a background job) keeps ignoring it.
    if (previous.sa_handler == SIG_IGN)
      continue;
    sigaction(signal_number, &action, nullptr);
  }
}

void note_rows_below_window_in_use(bool in_use) {
  g_rows_below_in_use = in_use ? 1 : 0;
}

void note_target_being_written(std::string_view host_path) {
  g_target_noted = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (!store_path(g_target, host_path))
    return;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_target_noted = 1;
}

}  // namespace dos
