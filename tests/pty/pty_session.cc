#include "pty/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "pty/key_wait_probe.h"

namespace pty {

bool without_unnamed_files(const Options& options) {
  const std::string variable(without_unnamed_files_variable);
  for (const auto& [name, value] : options.env) {
    if (name == variable)
      return value == "1";
  }
  const char* value = ::getenv(variable.c_str());
  return value != nullptr && std::string_view(value) == "1";
}

namespace {

using Clock = std::chrono::steady_clock;

/// A file descriptor closed when it goes out of scope.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(std::exchange(other.fd_, -1));
    return *this;
  }
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

[[noreturn]] void fail(std::string_view what) {
  throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

using Variables = std::vector<std::pair<std::string, std::string>>;

/// Puts the filesystem without unnamed files under the program: the library preloaded, the
/// sanitizers told that it comes before them.
void preload_no_unnamed_files(Variables& vars) {
  std::erase_if(vars, [](const auto& var) { return var.first == without_unnamed_files_variable; });
  vars.emplace_back("LD_PRELOAD", DSPAN_NO_UNNAMED_FILES_LIBRARY);
  const auto asan = std::find_if(vars.begin(), vars.end(),
                                 [](const auto& var) { return var.first == "ASAN_OPTIONS"; });
  if (asan == vars.end())
    vars.emplace_back("ASAN_OPTIONS", "verify_asan_link_order=0");
  else
    asan->second += ":verify_asan_link_order=0";
}

/// The child's environment: a small clean one, then the test's own settings.
std::vector<std::string> child_environment(const Options& options) {
  const char* home = ::getenv("HOME");
  std::vector<std::pair<std::string, std::string>> vars = {
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"HOME", home != nullptr ? home : "/"},
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
      {"TZ", "UTC"},
  };
  // The sanitizers' settings of the test run reach the program under test too.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = ::getenv(name))
      vars.emplace_back(name, value);
  }
  for (const auto& [name, value] : options.env) {
    std::erase_if(vars, [&](const auto& var) { return var.first == name; });
    if (!value.empty())
      vars.emplace_back(name, value);
  }
  if (without_unnamed_files(options))
    preload_no_unnamed_files(vars);
  std::vector<std::string> entries;
  for (const auto& [name, value] : vars)
    entries.push_back(name + "=" + value);
  return entries;
}

/// argv or envp for execve: pointers into `strings`, ended by a null pointer.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings)
    result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

/// What execve needs, built before the fork so that the child only calls async-signal-safe
/// functions.
struct ExecPlan {
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::vector<char*> argv;
  std::vector<char*> envp;

  explicit ExecPlan(const Options& options) : env(child_environment(options)) {
    args.push_back(options.binary.empty() ? dspan_binary() : options.binary);
    args.insert(args.end(), options.args.begin(), options.args.end());
    argv = pointers(args);
    envp = pointers(env);
  }
};

[[noreturn]] void exec_or_die(ExecPlan& plan) {
  ::execve(plan.argv[0], plan.argv.data(), plan.envp.data());
  // Only what is safe after a fork: the error's number, written digit by digit.
  const int error = errno;
  char message[] = "pty harness: execve failed, errno 000\n";
  const std::size_t last_digit = sizeof message - 3;
  for (std::size_t at = 0, left = static_cast<std::size_t>(error); at < 3; ++at, left /= 10)
    message[last_digit - at] = static_cast<char>('0' + left % 10);
  [[maybe_unused]] ssize_t ignored = ::write(2, message, sizeof message - 1);
  ::_exit(127);
}

int decode_status(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return -1;
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      fail("write");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string dspan_binary() {
  return DSPAN_BINARY;
}

std::string verify_binary() {
  return DSPAN_VERIFY_BINARY;
}

std::string restore_binary() {
  return DSPAN_RESTORE_BINARY;
}

struct PtySession::Impl {
  UniqueFd master;
  // The parent keeps the terminal's other end open, so that its settings can still be read after
  // the program has ended and the master never sees a hang-up.
  UniqueFd slave;
  std::string slave_path;
  // A second, non-blocking opening of the slave: the harness writes its sync marker there,
  // without changing the blocking mode the program shares with `slave`.
  UniqueFd marker_writer;
  int syncs = 0;
  termios settings_at_start{};
  pid_t child = -1;
  bool exited = false;
  int status = -1;
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  bool cursor_visible = true;
  std::string output;
  Clock::time_point last_output = Clock::now();

  ~Impl() {
    if (vt != nullptr)
      vterm_free(vt);
  }

  static int on_settermprop(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
      static_cast<Impl*>(user)->cursor_visible = value->boolean != 0;
    return 1;
  }

  // A terminal answers the program's queries (cursor position and the like) on its input.
  static void on_vterm_output(const char* bytes, std::size_t length, void* user) {
    auto* self = static_cast<Impl*>(user);
    [[maybe_unused]] ssize_t ignored = ::write(self->master.get(), bytes, length);
  }

  void start_emulator(int rows, int columns) {
    vt = vterm_new(rows, columns);
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, &Impl::on_vterm_output, this);
    screen = vterm_obtain_screen(vt);
    static const VTermScreenCallbacks callbacks = [] {
      VTermScreenCallbacks c{};
      c.settermprop = &Impl::on_settermprop;
      return c;
    }();
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_reset(screen, 1);
  }

  void open_terminal(int rows, int columns) {
    master.reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master.get() < 0)
      fail("posix_openpt");
    if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
      fail("grantpt");
    char name[128];
    if (::ptsname_r(master.get(), name, sizeof name) != 0)
      fail("ptsname_r");
    slave.reset(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (slave.get() < 0)
      fail("open pty slave");
    slave_path = name;
    marker_writer.reset(::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (marker_writer.get() < 0)
      fail("open pty slave for writing");
    set_window_size(rows, columns);
    int flags = ::fcntl(master.get(), F_GETFL);
    ::fcntl(master.get(), F_SETFL, flags | O_NONBLOCK);
  }

  void set_window_size(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (::ioctl(master.get(), TIOCSWINSZ, &size) != 0)
      fail("TIOCSWINSZ");
  }

  // Queues bytes as typed-ahead input, as if typed before the program ran. Echo and line editing
  // are off while the line discipline takes them in, so they neither echo nor wait for a line end.
  void queue_input(std::string_view bytes) {
    termios settings{};
    ::tcgetattr(slave.get(), &settings);
    termios quiet = settings;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    ::tcsetattr(slave.get(), TCSANOW, &quiet);
    write_all(master.get(), bytes);
    for (int tries = 0; tries < 10000; ++tries) {
      input_unread();  // hands on what the kernel still holds for the slave
      int queued = 0;
      if (::ioctl(slave.get(), FIONREAD, &queued) != 0 || queued >= static_cast<int>(bytes.size()))
        break;
      ::usleep(1000);
    }
    ::tcsetattr(slave.get(), TCSANOW, &settings);
  }

  void spawn(ExecPlan& plan) {
    child = ::fork();
    if (child < 0)
      fail("fork");
    if (child > 0)
      return;
    ::setsid();
    ::ioctl(slave.get(), TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd)
      ::dup2(slave.get(), fd);
    exec_or_die(plan);
  }

  /// Shows bytes the program wrote.
  void take(std::string_view bytes) {
    if (bytes.empty())
      return;
    output.append(bytes);
    vterm_input_write(vt, bytes.data(), bytes.size());
    last_output = Clock::now();
  }

  /// Appends to `into` what the master has, waiting at most `wait` for the first byte. True
  /// when bytes came.
  bool read_master(std::string& into, std::chrono::milliseconds wait) {
    pollfd p{master.get(), POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(wait.count()));
    if (ready <= 0)
      return false;
    bool got = false;
    char buffer[4096];
    for (;;) {
      ssize_t n = ::read(master.get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      into.append(buffer, static_cast<std::size_t>(n));
      got = true;
    }
    return got;
  }

  /// Reads what is there, waiting at most `wait` for the first byte. True when bytes came.
  bool pump(std::chrono::milliseconds wait) {
    std::string bytes;
    const bool got = read_master(bytes, wait);
    take(bytes);
    return got;
  }

  /// Reads every byte the program has written so far. The terminal passes its output on to the
  /// master later, in a kernel worker, so a quiet master proves nothing; but it keeps that
  /// output in order, so a marker the harness writes on the slave now comes out after all of it.
  /// False when the marker did not come back within `timeout`.
  bool sync_output(std::chrono::milliseconds timeout) {
    const std::string marker = "{pty harness sync " + std::to_string(++syncs) + "}";
    std::string_view unwritten = marker;
    std::string held;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      if (!unwritten.empty()) {
        const ssize_t n = ::write(marker_writer.get(), unwritten.data(), unwritten.size());
        if (n > 0)
          unwritten.remove_prefix(static_cast<std::size_t>(n));
      }
      read_master(held, std::chrono::milliseconds(unwritten.empty() ? 50 : 5));
      if (const std::size_t at = held.find(marker); at != std::string::npos) {
        take(std::string_view(held).substr(0, at));
        take(std::string_view(held).substr(at + marker.size()));
        return true;
      }
      if (Clock::now() >= deadline) {
        take(held);
        return false;
      }
    }
  }

  /// Whether keys typed on the terminal wait there unread. Polling the slave first hands on
  /// what the kernel still holds for it, so keys just sent count.
  bool input_unread() const {
    pollfd p{slave.get(), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
  }

  /// Whether the program sits in a key wait: its terminal raw, every key sent taken, and a
  /// process of it asleep until the terminal has input. On a system that does not show what a
  /// process sleeps in, a raw terminal and `quiet` with no output stand for that.
  bool waits_for_key(std::chrono::milliseconds quiet) {
    if (!raw_mode() || input_unread())
      return false;
    const std::optional<bool> asleep = tree_waits_for_terminal(child, slave_path);
    if (!asleep)
      return Clock::now() - last_output >= quiet;
    return *asleep && sync_output(std::chrono::milliseconds(10000)) && raw_mode();
  }

  /// Notes the end of the program; true once it has ended.
  bool check_exit() {
    if (exited)
      return true;
    int raw = 0;
    pid_t r = ::waitpid(child, &raw, WNOHANG);
    if (r == child) {
      exited = true;
      status = decode_status(raw);
      // What the program wrote before it ended may still be on its way to the master.
      sync_output(std::chrono::milliseconds(10000));
    }
    return exited;
  }

  bool raw_mode() const {
    termios settings{};
    if (::tcgetattr(slave.get(), &settings) != 0)
      return false;
    return (settings.c_lflag & (ICANON | ECHO)) == 0;
  }

  std::string cell_text(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
    if (cell.chars[0] == 0)
      return " ";
    std::string text;
    for (std::uint32_t c : cell.chars) {
      if (c == 0)
        break;
      append_utf8(text, c);
    }
    return text;
  }

  int colour_index(VTermColor colour, bool foreground) const {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
      return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour))
      return colour.indexed.idx;
    VTermState* state = vterm_obtain_state(vt);
    for (int index = 0; index < 16; ++index) {
      VTermColor entry{};
      vterm_state_get_palette_color(state, index, &entry);
      vterm_screen_convert_color_to_rgb(screen, &entry);
      if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green &&
          entry.rgb.blue == colour.rgb.blue)
        return index;
    }
    return 256;
  }
};

PtySession::PtySession(Options options) : impl_(std::make_unique<Impl>()) {
  ExecPlan plan(options);
  impl_->open_terminal(options.rows, options.columns);
  impl_->start_emulator(options.rows, options.columns);
  if (!options.typed_before_start.empty())
    impl_->queue_input(options.typed_before_start);
  if (::tcgetattr(impl_->slave.get(), &impl_->settings_at_start) != 0)
    fail("tcgetattr");
  impl_->spawn(plan);
}

PtySession::~PtySession() {
  if (impl_->child > 0 && !impl_->check_exit()) {
    ::kill(impl_->child, SIGKILL);
    int raw = 0;
    while (::waitpid(impl_->child, &raw, 0) < 0 && errno == EINTR) {
    }
  }
}

bool PtySession::wait_until(const std::function<bool(const PtySession&)>& condition,
                            Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition(*this))
      return true;
    if (impl_->check_exit())
      return condition(*this);
    if (Clock::now() >= deadline)
      return false;
    impl_->pump(Duration(20));
  }
}

bool PtySession::wait_for_text(std::string_view text, Duration timeout) {
  return wait_until(
      [&](const PtySession& s) { return s.screen_text().find(text) != std::string::npos; },
      timeout);
}

bool PtySession::wait_for_key_wait(Duration timeout) {
  constexpr Duration quiet(100);
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    impl_->pump(Duration(20));
    if (impl_->check_exit())
      return false;
    if (impl_->waits_for_key(quiet))
      return true;
    if (Clock::now() >= deadline)
      return false;
  }
}

void PtySession::send(std::string_view bytes) {
  write_all(impl_->master.get(), bytes);
}

void PtySession::resize(int rows, int columns) {
  // The emulator first, so that the program's redraw lands on a screen of the new size.
  vterm_set_size(impl_->vt, rows, columns);
  impl_->set_window_size(rows, columns);
}

void PtySession::signal(int signal_number) {
  ::kill(impl_->child, signal_number);
}

std::string PtySession::row_text(int row) const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(impl_->vt, &rows, &columns);
  std::string text;
  for (int column = 1; column <= columns; ++column)
    text += impl_->cell_text(row, column);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string PtySession::text_at(int row, int column, int length) const {
  std::string text;
  for (int i = 0; i < length; ++i)
    text += impl_->cell_text(row, column + i);
  return text;
}

std::string PtySession::screen_text() const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(impl_->vt, &rows, &columns);
  std::string text;
  for (int row = 1; row <= rows; ++row)
    text += row_text(row) + '\n';
  return text;
}

CellView PtySession::cell(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(impl_->screen, VTermPos{row - 1, column - 1}, &cell);
  CellView view;
  view.text = impl_->cell_text(row, column);
  view.foreground = impl_->colour_index(cell.fg, true);
  view.background = impl_->colour_index(cell.bg, false);
  view.bold = cell.attrs.bold != 0;
  view.reverse = cell.attrs.reverse != 0;
  view.underline = cell.attrs.underline != 0;
  return view;
}

std::pair<int, int> PtySession::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
  return {pos.row + 1, pos.col + 1};
}

bool PtySession::cursor_visible() const {
  return impl_->cursor_visible;
}

int PtySession::wait_exit(Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!impl_->check_exit()) {
    if (Clock::now() >= deadline)
      return -1;
    impl_->pump(Duration(20));
  }
  return impl_->status;
}

bool PtySession::running() const {
  return !impl_->check_exit();
}

const std::string& PtySession::output() const {
  return impl_->output;
}

struct termios PtySession::terminal_settings() const {
  termios settings{};
  if (::tcgetattr(impl_->slave.get(), &settings) != 0)
    fail("tcgetattr");
  return settings;
}

struct termios PtySession::settings_at_start() const {
  return impl_->settings_at_start;
}

pid_t PtySession::pid() const {
  return impl_->child;
}

bool same_terminal_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

namespace {

/// The three pipes of a run without a terminal, the parent's ends non-blocking.
struct PlainPipes {
  std::array<UniqueFd, 2> in, out, err;

  PlainPipes() {
    for (auto* pipe : {&in, &out, &err}) {
      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0)
        fail("pipe2");
      (*pipe)[0].reset(fds[0]);
      (*pipe)[1].reset(fds[1]);
    }
    for (int fd : {in[1].get(), out[0].get(), err[0].get()})
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
};

/// Feeds `input` and collects both outputs until the program closes them.
void exchange(PlainPipes& pipes, std::string_view input, PlainRun& run) {
  // A program that stops reading must not kill the harness with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  if (input.empty())
    pipes.in[1].reset();
  char buffer[4096];
  while (pipes.out[0].get() >= 0 || pipes.err[0].get() >= 0) {
    std::array<pollfd, 3> polls{{{pipes.out[0].get(), POLLIN, 0},
                                 {pipes.err[0].get(), POLLIN, 0},
                                 {pipes.in[1].get(), POLLOUT, 0}}};
    if (::poll(polls.data(), polls.size(), 30000) <= 0)
      break;
    if (polls[2].revents != 0) {
      ssize_t n = ::write(pipes.in[1].get(), input.data(), input.size());
      if (n > 0)
        input.remove_prefix(static_cast<std::size_t>(n));
      if (input.empty() || (n < 0 && errno != EAGAIN && errno != EINTR))
        pipes.in[1].reset();
    }
    std::pair<UniqueFd*, std::string*> readers[] = {{&pipes.out[0], &run.out},
                                                    {&pipes.err[0], &run.err}};
    for (std::size_t i = 0; i < 2; ++i) {
      if (polls[i].revents == 0)
        continue;
      ssize_t n = ::read(readers[i].first->get(), buffer, sizeof buffer);
      if (n > 0)
        readers[i].second->append(buffer, static_cast<std::size_t>(n));
      else if (n == 0 || (errno != EAGAIN && errno != EINTR))
        readers[i].first->reset();
    }
  }
}

/// Whether `child` sleeps reading a pipe, and `in`, its standard input, holds nothing to read.
bool waits_on_empty_input(pid_t child, int in) {
  int unread = 0;
  if (::ioctl(in, FIONREAD, &unread) != 0 || unread != 0)
    return false;
  char wchan[64] = {};
  const std::string path = "/proc/" + std::to_string(child) + "/wchan";
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const ssize_t n = fd.get() >= 0 ? ::read(fd.get(), wchan, sizeof wchan - 1) : -1;
  return n > 0 && std::strstr(wchan, "pipe_read") != nullptr;
}

/// Collects what is there to read of both outputs, waiting up to `timeout_ms` for some; false
/// when nothing came.
bool collect(PlainPipes& pipes, PlainRun& run, int timeout_ms) {
  std::array<pollfd, 2> polls{{{pipes.out[0].get(), POLLIN, 0}, {pipes.err[0].get(), POLLIN, 0}}};
  if (::poll(polls.data(), polls.size(), timeout_ms) <= 0)
    return false;
  char buffer[4096];
  std::pair<UniqueFd*, std::string*> readers[] = {{&pipes.out[0], &run.out},
                                                  {&pipes.err[0], &run.err}};
  for (std::size_t i = 0; i < 2; ++i) {
    if (polls[i].revents == 0)
      continue;
    const ssize_t n = ::read(readers[i].first->get(), buffer, sizeof buffer);
    if (n > 0)
      readers[i].second->append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || (errno != EAGAIN && errno != EINTR))
      readers[i].first->reset();
  }
  return true;
}

}  // namespace

PlainRun run_without_terminal_key_by_key(
    const Options& options, const std::function<std::optional<std::string>(int)>& before_key) {
  ExecPlan plan(options);
  PlainPipes pipes;
  pid_t child = ::fork();
  if (child < 0)
    fail("fork");
  if (child == 0) {
    ::setsid();
    ::dup2(pipes.in[0].get(), 0);
    ::dup2(pipes.out[1].get(), 1);
    ::dup2(pipes.err[1].get(), 2);
    exec_or_die(plan);
  }
  // The read end stays here too, to see whether the last key was taken.
  pipes.out[1].reset();
  pipes.err[1].reset();
  ::signal(SIGPIPE, SIG_IGN);
  PlainRun run;
  for (int typed = 0; pipes.in[1].get() >= 0;) {
    collect(pipes, run, 1);
    if (pipes.out[0].get() < 0 && pipes.err[0].get() < 0)
      break;
    if (!waits_on_empty_input(child, pipes.in[0].get()))
      continue;
    const std::optional<std::string> key = before_key(typed++);
    if (!key || ::write(pipes.in[1].get(), key->data(), key->size()) < 0)
      pipes.in[1].reset();
  }
  pipes.in[0].reset();
  while ((pipes.out[0].get() >= 0 || pipes.err[0].get() >= 0) && collect(pipes, run, 30000)) {
  }
  if (pipes.out[0].get() >= 0 || pipes.err[0].get() >= 0)
    ::kill(child, SIGKILL);  // it hung with its outputs open
  int raw = 0;
  while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
  }
  run.status = decode_status(raw);
  return run;
}

PlainRun run_without_terminal(const Options& options, std::string_view input) {
  ExecPlan plan(options);
  PlainPipes pipes;
  pid_t child = ::fork();
  if (child < 0)
    fail("fork");
  if (child == 0) {
    // A session of its own and no terminal in it: /dev/tty cannot be opened.
    ::setsid();
    ::dup2(pipes.in[0].get(), 0);
    ::dup2(pipes.out[1].get(), 1);
    ::dup2(pipes.err[1].get(), 2);
    exec_or_die(plan);
  }
  pipes.in[0].reset();
  pipes.out[1].reset();
  pipes.err[1].reset();
  PlainRun run;
  exchange(pipes, input, run);
  int raw = 0;
  if (pipes.out[0].get() >= 0 || pipes.err[0].get() >= 0)
    ::kill(child, SIGKILL);  // it hung with its outputs open
  while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
  }
  run.status = decode_status(raw);
  return run;
}

}  // namespace pty
