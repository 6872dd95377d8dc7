#ifndef DSPAN_TESTS_PTY_PTY_SESSION_H_
#define DSPAN_TESTS_PTY_PTY_SESSION_H_

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pty {

/// Path of the dspan binary under test.
std::string dspan_binary();

/// Path of the dspan-verify binary under test.
std::string verify_binary();

/// Path of the dspan-restore binary under test.
std::string restore_binary();

/// How to start the program under test.
struct Options {
  std::vector<std::string> args;  ///< without the program's name
  /// Set in the child's environment on top of a small clean one (PATH, HOME, TERM=xterm-256color,
  /// LANG=C.UTF-8, TZ=UTC); a pair with an empty value unsets the variable.
  std::vector<std::pair<std::string, std::string>> env;
  int rows = 25;
  int columns = 80;
  std::string typed_before_start;  ///< queued on the terminal before the program starts
  std::string binary;              ///< empty: dspan_binary()
};

/// Set to 1 in the test run's environment, or in one run's Options::env, it puts the program on
/// a filesystem that cannot make unnamed files, as FAT cannot: every copy and the index are then
/// written under an unfinished name and renamed when whole.
inline constexpr std::string_view without_unnamed_files_variable = "DSPAN_WITHOUT_UNNAMED_FILES";

/// Whether a run started with `options` is on a filesystem without unnamed files.
bool without_unnamed_files(const Options& options = {});

/// One cell as the terminal emulator shows it.
struct CellView {
  std::string text;     ///< UTF-8 of the glyph, " " for an empty cell
  int foreground = -1;  ///< ANSI colour 0..15 (16..255 indexed, 256 other RGB), -1 the default
  int background = -1;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
};

/// The real program in a pseudo-terminal, its output fed to libvterm.
class PtySession {
 public:
  explicit PtySession(Options options);
  ~PtySession();  ///< kills the program if it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  using Duration = std::chrono::milliseconds;

  /// Reads output until `condition` holds; false when `timeout` passes or the program ends first
  /// without it holding.
  bool wait_until(const std::function<bool(const PtySession&)>& condition,
                  Duration timeout = Duration(10000));
  /// Waits until `text` shows anywhere on the screen.
  bool wait_for_text(std::string_view text, Duration timeout = Duration(10000));
  /// Waits until the program waits for a key (its terminal is in raw mode and it is blocked).
  bool wait_for_key_wait(Duration timeout = Duration(10000));

  /// Types `bytes` on the terminal.
  void send(std::string_view bytes);
  /// Changes the terminal's size; the program gets SIGWINCH.
  void resize(int rows, int columns);
  /// Sends `signal_number` to the program.
  void signal(int signal_number);

  /// Row `row` (from 1) as text, trailing blanks removed.
  std::string row_text(int row) const;
  /// The `length` cells from (`row`, `column`) as text, blanks kept.
  std::string text_at(int row, int column, int length) const;
  /// Every row, each ended by '\n'.
  std::string screen_text() const;
  /// The cell at `row`, `column` (from 1).
  CellView cell(int row, int column) const;
  std::pair<int, int> cursor() const;  ///< row, column, from 1
  /// Whether the program left the cursor shown.
  bool cursor_visible() const;

  /// Waits for the end; the exit status, 128 + signal when killed, -1 on timeout.
  int wait_exit(Duration timeout = Duration(10000));
  /// Whether the program has not ended yet.
  bool running() const;
  const std::string& output() const;         ///< every byte the program wrote
  struct termios terminal_settings() const;  ///< the terminal's settings now
  /// The terminal's settings as the program found them: read before it was started, since by
  /// the time the test reads them the program may have changed them.
  struct termios settings_at_start() const;
  /// The program's process id.
  pid_t pid() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Whether two terminal settings agree in every mode flag and control character.
bool same_terminal_settings(const struct termios& a, const struct termios& b);

/// A run with no terminal at all: standard input from `input`, no controlling terminal.
struct PlainRun {
  int status = -1;
  std::string out;
  std::string err;
};
PlainRun run_without_terminal(const Options& options, std::string_view input);

/// A run with no terminal whose keys are typed one at a time: before each, the harness waits
/// until the program blocks reading standard input with nothing left to read, then calls
/// `before_key` with the number of keys typed so far; it may swap a disk, and returns the next
/// key, or nothing to end the input.
PlainRun run_without_terminal_key_by_key(
    const Options& options, const std::function<std::optional<std::string>(int)>& before_key);

}  // namespace pty

#endif  // DSPAN_TESTS_PTY_PTY_SESSION_H_
