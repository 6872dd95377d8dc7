#include "dos/screen/console_output.h"

#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dos/screen/terminal.h"
#include "dos/screen/text_screen.h"

namespace dos {

namespace {

volatile sig_atomic_t g_line_open = 0;

/// Report lines held back for the end, and the line after them. Changed only with the ending
/// signals blocked, so the handler that writes them never sees one half changed.
std::string g_kept_reports;
std::string g_closing_report;
volatile sig_atomic_t g_reports_written = 0;

/// The ending signals held off while the kept reports change.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    sigprocmask(SIG_BLOCK, &ending, &previous_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

/// Whether standard error is the terminal the screen is drawn on.
bool errors_reach_window() {
  const int fd = terminal_fd();
  if (fd < 0)
    return false;
  struct stat window_terminal {};
  struct stat errors {};
  return fstat(fd, &window_terminal) == 0 && fstat(STDERR_FILENO, &errors) == 0 &&
         S_ISCHR(errors.st_mode) && window_terminal.st_rdev == errors.st_rdev;
}

/// Output that lands on the terminal the screen is drawn on spoils what it shows.
void note_output_on(int fd) {
  if (terminal_fd() >= 0 && isatty(fd))
    terminal_forget_drawn(text_screen());
}

bool is_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

}  // namespace

std::string printable(std::string_view text) {
  static constexpr std::string_view hex = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    if (is_control(c)) {
      const auto byte = static_cast<unsigned char>(c);
      shown += "\\x";
      shown += hex[byte >> 4];
      shown += hex[byte & 0x0f];
    } else {
      shown += c;
    }
  }
  return shown;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool console_line_open() {
  return g_line_open != 0;
}

bool console_write(std::string_view bytes) {
  if (bytes.empty())
    return true;
  note_output_on(STDOUT_FILENO);
  const bool written = write_all(STDOUT_FILENO, bytes);
  g_line_open = bytes.back() != '\n';
  return written;
}

bool console_line(std::string_view text) {
  std::string line;
  if (console_line_open())
    line = "\r\n";
  line += printable(text);
  line += "\r\n";
  return console_write(line);
}

void error_line(std::string_view text) {
  note_output_on(STDERR_FILENO);
  std::string line = printable(text);
  line += '\n';
  write_all(STDERR_FILENO, line);
}

void report_line(std::string_view text) {
  if (!errors_reach_window()) {
    error_line(text);
    return;
  }
  const std::string line = printable(text) + '\n';
  const EndingSignalsHeld held;
  g_kept_reports += line;
}

void set_closing_report(std::string_view text) {
  std::string line;
  if (!text.empty())
    line = printable(text) + '\n';
  const EndingSignalsHeld held;
  g_closing_report.swap(line);
}

void write_kept_reports() {
  if (g_reports_written)
    return;
  g_reports_written = 1;
  write_all(STDERR_FILENO, g_kept_reports);
  write_all(STDERR_FILENO, g_closing_report);
}

}  // namespace dos
