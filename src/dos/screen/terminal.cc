#include "dos/screen/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "dos/screen/console_output.h"
#include "dos/screen/render.h"

namespace dos {

namespace {

volatile sig_atomic_t g_fd = -1;
volatile sig_atomic_t g_drawn_on = 0;
volatile sig_atomic_t g_resized = 0;

/// /dev/tty when the screen is drawn there, closed at the end of the process.
class OwnedDescriptor {
 public:
  OwnedDescriptor() = default;
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
  ~OwnedDescriptor() { reset(-1); }

  void reset(int fd) {
    if (fd_ >= 0) {
      if (g_fd == fd_)
        g_fd = -1;
      close(fd_);
    }
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

/// What the terminal shows and how it is drawn.
struct Terminal {
  OwnedDescriptor owned_tty;
  RenderStyle style;
  std::optional<TextScreen> drawn;  ///< what the terminal shows now; none: unknown
};

Terminal g_terminal;

extern "C" void on_window_change(int) {
  g_resized = 1;
}

/// The terminal's rows and columns; 25 x 80 when it will not say.
void read_size(int fd, RenderStyle& style) {
  winsize size{};
  const bool known = ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
  style.rows = known ? size.ws_row : screen_rows;
  style.columns = known ? size.ws_col : screen_columns;
}

bool locale_is_utf8() {
  // Only asked, not kept: the rest of the program treats names byte by byte in the C locale.
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "");
  const std::string codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, previous.c_str());
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8";
}

bool colour_refused() {
  const char* no_color = std::getenv("NO_COLOR");
  return no_color != nullptr && *no_color != '\0';
}

/// Standard output when it is a terminal, else the controlling terminal, else none.
int open_screen_terminal() {
  if (isatty(STDOUT_FILENO))
    return STDOUT_FILENO;
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0)
    return -1;
  g_terminal.owned_tty.reset(tty);
  return tty;
}

void watch_window_changes() {
  struct sigaction action {};
  action.sa_handler = on_window_change;
  sigemptyset(&action.sa_mask);
  // poll() is never restarted, so a key wait still wakes up to redraw.
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
}

}  // namespace

int terminal_fd() {
  return g_fd;
}

bool terminal_drawn_on() {
  return g_drawn_on != 0;
}

bool terminal_resized() {
  return g_resized != 0;
}

void terminal_forget_drawn(const TextScreen& screen) {
  // The first line after a drawing goes below the window in the terminal's own colours, not in
  // the colours of the last cell drawn.
  if (g_terminal.drawn)
    terminal_restore(screen);
  g_terminal.drawn.reset();
}

void terminal_start() {
  const int fd = open_screen_terminal();
  if (fd < 0) {
    screen_set_mode(3, screen_columns);
    return;
  }
  g_terminal.style.utf8 = locale_is_utf8();
  g_terminal.style.monochrome = colour_refused();
  read_size(fd, g_terminal.style);
  const bool narrow = g_terminal.style.columns < screen_columns;
  const int columns = narrow ? g_terminal.style.columns : screen_columns;
  const int mode = g_terminal.style.monochrome ? 7 : (narrow ? 1 : 3);
  screen_set_mode(mode, columns);
  watch_window_changes();
  g_fd = fd;
}

std::optional<TerminalSize> terminal_size() {
  if (g_fd < 0)
    return std::nullopt;
  return TerminalSize{g_terminal.style.columns, g_terminal.style.rows};
}

void terminal_show(const TextScreen& screen) {
  const int fd = g_fd;
  if (fd < 0)
    return;
  if (g_resized) {
    g_resized = 0;
    read_size(fd, g_terminal.style);
    g_terminal.drawn.reset();
  }
  const TextScreen* previous = g_terminal.drawn ? &*g_terminal.drawn : nullptr;
  const std::string bytes = render_screen(previous, screen, g_terminal.style);
  g_drawn_on = 1;
  if (write_all(fd, bytes))
    g_terminal.drawn = screen;
  else
    g_terminal.drawn.reset();
}

void terminal_restore(const TextScreen& screen) {
  const int fd = g_fd;
  if (fd < 0 || !g_drawn_on)
    return;
  const int rows = std::max(1, std::min(g_terminal.style.rows, screen_rows));
  const int columns = std::max(1, std::min(g_terminal.style.columns, screen_columns));
  const std::string bytes = "\x1b[0m\x1b[?25h\x1b[" +
                            std::to_string(std::clamp(screen.cursor_row, 1, rows)) + ';' +
                            std::to_string(std::clamp(screen.cursor_column, 1, columns)) + 'H';
  write_all(fd, bytes);
}

void terminal_finish(const TextScreen& screen) {
  const int fd = g_fd;
  if (fd < 0 || !g_drawn_on)
    return;
  if (!g_terminal.drawn) {
    // Drawing everything again now would wipe the lines written last, a failure's among them.
    write_all(fd, "\x1b[0m\x1b[?25h");
    return;
  }
  terminal_show(screen);
  terminal_restore(screen);
}

}  // namespace dos
