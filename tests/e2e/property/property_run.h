#ifndef DSPAN_TESTS_E2E_PROPERTY_PROPERTY_RUN_H_
#define DSPAN_TESTS_E2E_PROPERTY_PROPERTY_RUN_H_

// One run of the real program in a pseudo-terminal, driven by a user who answers every wait,
// cut short where the plan says: Escape at a prompt, SIGKILL at a prompt, or SIGKILL at the
// n-th call of one system call (strace's fault injection, so the kill falls at the same point
// each time the seed is run). The world may change under it: a source changed at a prompt, or
// while the program stands stopped at its n-th read of a source, or a sync that fails. A run of
// dspan-verify is driven the same way, an open failing under it or its files few.

#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/property/property_world.h"
#include "pty/pty_session.h"
#include "pty/temp_tree.h"

namespace property {

/// Where a run is cut short, and how the world changes under it.
struct RunPlan {
  enum class Cut {
    none,
    escape_at_prompt,
    kill_at_prompt,
    kill_at_call,
    stop_at_read,  ///< stopped at the n-th read of a source, the source changed, let go on
    fail_call,     ///< the n-th call of a sync fails with EIO
  };
  enum class Limit { none, open_fails, few_files };
  char mode = 'N';  ///< N, U, L, or V for dspan-verify
  Cut cut = Cut::none;
  int prompt = 0;                 ///< escape or kill at this wait (from 1)
  std::string call;               ///< kill at this system call...
  int call_number = 0;            ///< ...the n-th time it is made
  bool wrong_disk_first = false;  ///< mode U: a disk without the index is put in first
  int change_at_wait = 0;         ///< a source is changed at this wait, before its key
  int own_folder = 0;             ///< mode U: the set's directory on this disk is a source
  Limit limit = Limit::none;      ///< dspan-verify: what it cannot do
  std::string unreadable;         ///< its open of this file fails
  int files_open = 0;             ///< at most this many files open

  bool traced() const {
    return cut == Cut::kill_at_call || cut == Cut::stop_at_read || cut == Cut::fail_call ||
           limit == Limit::open_fails;
  }

  std::string describe() const {
    std::string text = mode == 'V' ? std::string("dspan-verify") : std::string("mode ") + mode;
    switch (cut) {
      case Cut::none:
        break;
      case Cut::escape_at_prompt:
        text += ", Escape at wait " + std::to_string(prompt);
        break;
      case Cut::kill_at_prompt:
        text += ", SIGKILL at wait " + std::to_string(prompt);
        break;
      case Cut::kill_at_call:
        text += ", SIGKILL at " + call + " #" + std::to_string(call_number);
        break;
      case Cut::stop_at_read:
        text += ", a source changed at read #" + std::to_string(call_number);
        break;
      case Cut::fail_call:
        text += ", " + call + " #" + std::to_string(call_number) + " fails";
        break;
    }
    if (wrong_disk_first)
      text += ", a wrong disk first";
    if (change_at_wait != 0)
      text += ", a source changed at wait " + std::to_string(change_at_wait);
    if (own_folder != 0)
      text += ", the set's directory on disk " + std::to_string(own_folder) + " a source";
    if (limit == Limit::open_fails)
      text += ", the open of " + unreadable + " fails";
    if (limit == Limit::few_files)
      text += ", at most " + std::to_string(files_open) + " files open";
    return text;
  }
};

/// Changes a source while the run goes on: the one of that host path when the program holds one
/// open, else any. Returns what it did.
using SourceChanger = std::function<std::string(const std::string& held_open)>;

/// What a run did.
struct RunResult {
  int status = -1;
  bool completed = false;            ///< it wrote its closing message of a whole session
  std::string screen;                ///< the screen as it ended
  std::string output;                ///< every byte the program wrote
  std::vector<std::string> waits;    ///< what each wait showed, and what the user did
  std::vector<std::string> changes;  ///< the sources changed while it went on
  std::string trace;                 ///< strace's log, when it was traced with one
};

/// strace's log of a run: where the program stopped, which call failed.
struct TraceLog {
  static constexpr std::string_view stopped = "--- stopped by SIGSTOP ---";
  std::string path;

  std::size_t stops() const {
    const std::string log = pty::read_file(path);
    std::size_t count = 0;
    for (std::size_t at = log.find(stopped); at != std::string::npos;
         at = log.find(stopped, at + 1))
      ++count;
    return count;
  }
  /// The traced program, the first field of every line; 0 before it is known.
  pid_t pid() const {
    const std::string log = pty::read_file(path);
    return log.empty() ? 0 : static_cast<pid_t>(std::atol(log.c_str()));
  }
};

/// The host path of a file under `root` that process `pid` holds open; empty when none.
inline std::string open_file_under(pid_t pid, const std::string& root) {
  std::error_code error;
  const std::string canonical = std::filesystem::weakly_canonical(root, error).string() + "/";
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.rfind(canonical, 0) == 0)
      return target.substr(canonical.size());
  }
  return "";
}

/// The program's process: the session's child, or the child of strace when it traces.
inline pid_t program_pid(const pty::PtySession& session, bool traced) {
  const pid_t pid = session.pid();
  if (!traced)
    return pid;
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  pid_t child = 0;
  return children >> child ? child : 0;
}

/// Whether the program sits in a key wait: the terminal raw and the program blocked in its
/// endless ppoll on the keyboard. Nothing is left unread on the terminal once that holds.
inline bool in_key_wait(const pty::PtySession& session, bool traced) {
  const termios settings = session.terminal_settings();
  if ((settings.c_lflag & (ICANON | ECHO)) != 0)
    return false;
  const pid_t pid = program_pid(session, traced);
  if (pid <= 0)
    return false;
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string fds, count, timeout;
  if (!(syscall >> number >> fds >> count >> timeout))
    return false;
  return number == SYS_ppoll && timeout == "0x0";
}

/// Waits for the next key wait; false when the program ended first. `tend` is called while it
/// waits; it returns true when it let a program stopped by its tracer go on.
inline bool wait_for_key(
    pty::PtySession& session, bool traced,
    const std::function<bool()>& tend = [] { return false; }) {
  for (;;) {
    int seen = 0;
    bool tended = false;
    // Seen twice with a read of the terminal between: the screen then shows all it drew.
    if (session.wait_until(
            [&](const pty::PtySession& s) {
              tended = tend() || tended;
              seen = in_key_wait(s, traced) ? seen + 1 : 0;
              return seen >= 2;
            },
            pty::PtySession::Duration(3000)))
      return true;
    // The time went by while the program stood stopped: it is waited for again.
    if (!tended)
      break;
  }
  // A key wait of another shape than the one looked for: the terminal's own signs, slower.
  return session.running() && session.wait_for_key_wait(pty::PtySession::Duration(17000));
}

/// Types `key` and waits until the program has taken it; false when it did not.
inline bool press(pty::PtySession& session, bool traced, std::string_view key) {
  const std::size_t before = session.output().size();
  session.send(key);
  return session.wait_until(
      [&](const pty::PtySession& s) {
        return s.output().size() > before || !in_key_wait(s, traced);
      },
      pty::PtySession::Duration(20000));
}

/// What a user does at the waits. The careful user puts in the disk asked for and answers the
/// delete-or-rename question at random. A careless one is a subclass that puts in another disk,
/// or none (0), and is handed to the session by choose_user below.
class User {
 public:
  virtual ~User() = default;
  /// The disk put in when disk `asked` is asked for (0: none), `in_drive` being in the drive.
  virtual int disk_for_request(int asked, int /*in_drive*/, Dice&) { return asked; }
  /// Log mode: the disk put in when disk `asked` is asked for, `in_drive` being in the drive.
  virtual int disk_for_log_request(int asked, int /*in_drive*/, Dice&) { return asked; }
  /// The disk put in at the update's opening, knowing the index is on `index_disk`.
  virtual int disk_for_opening(int index_disk, Dice&) { return index_disk; }
  /// The key for the delete-or-rename question.
  virtual char answer(Dice& dice) { return dice.chance(0.5) ? 'R' : 'D'; }
  /// A run starts: what the user saw of the last one is of no use now.
  virtual void new_run() {}
  /// How the user goes about it, for the session's history.
  virtual std::string describe() const { return "a careful user\n"; }
};

/// A user who now and then, at a disk request, leaves in the drive a disk put in for another
/// number earlier in the run, or takes the disk out and puts none in. Both are disks the program
/// can tell from the one asked for, so it must ask again; after two slips in a row the user
/// puts in the disk asked for. Not among the slips: a disk the run has not seen yet, which is
/// beyond what the program can know (it would be taken for the disk asked for, as by the user).
class CarelessUser : public User {
 public:
  int disk_for_request(int asked, int in_drive, Dice& dice) override {
    if (slips_ < 2 && dice.chance(0.3)) {
      ++slips_;
      return seen_before(in_drive, asked) && dice.chance(0.6) ? in_drive : 0;
    }
    return right(asked);
  }
  void new_run() override {
    slips_ = 0;
    put_in_.clear();
  }
  std::string describe() const override { return "a careless user\n"; }
  int disk_for_log_request(int asked, int in_drive, Dice& dice) override {
    // In log mode a number answered with no disk is used up: not a slip, a disk of no files.
    if (slips_ < 2 && seen_before(in_drive, asked) && dice.chance(0.3)) {
      ++slips_;
      return in_drive;
    }
    return right(asked);
  }

 private:
  bool seen_before(int in_drive, int asked) const {
    return in_drive != 0 && in_drive != asked &&
           std::find(put_in_.begin(), put_in_.end(), in_drive) != put_in_.end();
  }
  int right(int asked) {
    slips_ = 0;
    put_in_.push_back(asked);
    return asked;
  }

  int slips_ = 0;
  std::vector<int> put_in_;  ///< the disks put in as asked in this run
};

/// The user of one session: a careless one in about half of them.
inline std::unique_ptr<User> choose_user(Dice& dice) {
  if (dice.chance(0.5))
    return std::make_unique<CarelessUser>();
  return std::make_unique<User>();
}

/// The prompt box's first two rows and the message area, as the program shows them now.
struct Wait {
  std::string first_row;
  std::string second_row;
  std::string messages;

  static Wait of(const pty::PtySession& session) {
    Wait wait{session.row_text(20), session.row_text(21), {}};
    for (int row = 7; row <= 18; ++row)
      wait.messages += session.text_at(row, 21, 38) + "\n";
    return wait;
  }
  /// The disk the box asks for, 0 when it asks for none. A disk refused has the reason on the
  /// first row and the request repeated on the second.
  int disk_asked() const {
    constexpr std::string_view request = "Please insert disk ";
    for (const std::string* row : {&first_row, &second_row}) {
      const std::size_t at = row->find(request);
      if (at != std::string::npos)
        return std::atoi(row->substr(at + request.size(), 3).c_str());
    }
    return 0;
  }
  bool shows(std::string_view text) const {
    return first_row.find(text) != std::string::npos || second_row.find(text) != std::string::npos;
  }
};

/// Runs the program once on `disks` and `sources` as `plan` says, with `user` at the waits.
class Runner {
 public:
  Runner(Disks& disks, const std::string& sources, User& user, Dice& dice)
      : disks_(disks), sources_(sources), user_(user), dice_(dice) {}

  /// Disks asked for beyond this are refused with Escape: a run that would go on for ever.
  static constexpr int most_disks = 14;

  RunResult run(const RunPlan& plan, const std::string& disk_size,
                const SourceChanger& change_source = nullptr) {
    user_.new_run();
    const bool traced = plan.traced();
    pty::TempDir trace_dir;
    TraceLog log{trace_dir / "trace.log"};
    pty::write_file(log.path, "");
    pty::Options options = options_for(plan, disk_size, log.path);
    pty::PtySession session(options);
    RunResult result;
    std::size_t stops_seen = 0;
    // A program stopped at its read of a source: the source changes, then the program goes on.
    const auto tend = [&] {
      if (plan.cut != RunPlan::Cut::stop_at_read || log.stops() <= stops_seen)
        return false;
      ++stops_seen;
      const pid_t pid = log.pid();
      if (change_source)
        result.changes.push_back(change_source(open_file_under(pid, sources_)) + " during a copy");
      ::kill(pid, SIGCONT);
      return true;
    };
    int waits = 0;
    int keys_not_taken = 0;
    int same_wait = 0;
    std::string last_wait;
    while (wait_for_key(session, traced, tend)) {
      ++waits;
      const Wait wait = Wait::of(session);
      if (plan.prompt == waits && plan.cut == RunPlan::Cut::kill_at_prompt) {
        result.waits.push_back(wait.first_row + " -> SIGKILL");
        ::kill(program_pid(session, traced), SIGKILL);
        break;
      }
      if (plan.change_at_wait == waits && change_source)
        result.changes.push_back(change_source("") + " at wait " + std::to_string(waits));
      std::string key = answer(wait, plan, waits, result);
      // A user asked the same again and again gives up, as one does at a drive that refuses.
      same_wait = wait.first_row + wait.second_row == last_wait ? same_wait + 1 : 0;
      last_wait = wait.first_row + wait.second_row;
      if (same_wait >= 6) {
        key = "\x1b";
        result.waits.push_back("the same wait again -> Escape");
      }
      // A program that takes no key any more would hold the session for ever: it is killed,
      // as a user pulls the plug, and what it left is checked.
      if (!press(session, traced, key) && ++keys_not_taken >= 2) {
        result.waits.push_back("keys not taken -> SIGKILL");
        ::kill(program_pid(session, traced), SIGKILL);
        break;
      }
    }
    result.status = session.wait_exit(pty::PtySession::Duration(20000));
    result.screen = session.screen_text();
    result.output = session.output();
    result.trace = pty::read_file(log.path);
    const std::string closing = plan.mode == 'L'   ? "/DSPAN: $END"
                                : plan.mode == 'V' ? "/DSPAN-VERIFY: $End"
                                                   : "/DSPAN: $End";
    result.completed = result.status == 0 && result.output.find(closing) != std::string::npos;
    return result;
  }

 private:
  /// The program and its arguments as the plan says, under strace or prlimit where it says so.
  pty::Options options_for(const RunPlan& plan, const std::string& disk_size,
                           const std::string& log) const {
    pty::Options options;
    std::vector<std::string> args;
    if (plan.mode != 'V')
      args.push_back(std::string(1, plan.mode));
    args.push_back(disks_.destination());
    if (plan.own_folder != 0)
      args.push_back(disks_.set_directory(plan.own_folder) + "/*.*");
    if (plan.mode != 'L')
      args.push_back("C:\\*.*");
    options.env = {{"DSPAN_DRIVE_A", disks_.drive().drive_root()},
                   {"DSPAN_DRIVE_A_SIZE", disk_size},
                   {"DSPAN_DRIVE_C", sources_}};
    const std::string program = plan.mode == 'V' ? pty::verify_binary() : pty::dspan_binary();
    if (plan.traced()) {
      options.binary = "/usr/bin/strace";
      options.args = strace_args(plan, log);
      options.args.push_back(program);
      // The leak check cannot run under a tracer.
      options.env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
    } else if (plan.limit == RunPlan::Limit::few_files) {
      options.binary = "/usr/bin/prlimit";
      options.args = {"--nofile=" + std::to_string(plan.files_open), program};
    } else {
      options.binary = program;
    }
    options.args.insert(options.args.end(), args.begin(), args.end());
    return options;
  }

  std::vector<std::string> strace_args(const RunPlan& plan, const std::string& log) const {
    const std::string when = ":when=" + std::to_string(plan.call_number);
    switch (plan.cut) {
      case RunPlan::Cut::kill_at_call:
        return {"-o", "/dev/null", "-e", "inject=" + plan.call + ":signal=SIGKILL" + when};
      case RunPlan::Cut::stop_at_read: {
        std::vector<std::string> args = {"-f", "-o", log, "-e", "trace=read"};
        for (const std::string& name : pty::list_dir(sources_)) {
          args.push_back("-P");
          args.push_back(sources_ + "/" + name);
        }
        args.push_back("-e");
        args.push_back("inject=read:signal=SIGSTOP" + when);
        return args;
      }
      case RunPlan::Cut::fail_call:
        // The renames and links too: the log shows whether the index took its name after.
        return {"-f",
                "-o",
                log,
                "-e",
                "trace=" + plan.call + ",rename,renameat,renameat2,link,linkat",
                "-e",
                "inject=" + plan.call + ":error=EIO" + when};
      default:
        return {"-f",
                "-o",
                log,
                "-e",
                "trace=openat",
                "-P",
                plan.unreadable,
                "-e",
                "inject=openat:error=EACCES"};
    }
  }

  std::string answer(const Wait& wait, const RunPlan& plan, int waits, RunResult& result) {
    const bool escape_now = plan.cut == RunPlan::Cut::escape_at_prompt && plan.prompt <= waits;
    std::string key = "\r";
    std::string did;
    if (const int asked = wait.disk_asked(); asked != 0) {
      if (plan.mode == 'L') {
        const int last = std::max(disks_.last_disk(), 1);
        const bool end = asked > last || escape_now;
        const int disk =
            end ? last : user_.disk_for_log_request(asked, disks_.drive().inserted(), dice_);
        disks_.insert(disk);
        key = end ? "\x1b" : "\r";
        did = "disk " + std::to_string(disk) + (end ? ", Escape" : "");
      } else if (asked > most_disks || escape_now) {
        key = "\x1b";
        did = "Escape";
      } else {
        const int disk = user_.disk_for_request(asked, disks_.drive().inserted(), dice_);
        disks_.insert(disk);
        last_asked_ = asked;
        did = "disk " + std::to_string(disk);
      }
    } else if (last_asked_ != 0 && (wait.shows("is not ready") || wait.shows("another disk"))) {
      // A drive found empty, or a disk that cannot take the set's directory: the disk asked for
      // last goes in again.
      disks_.insert(last_asked_);
      key = escape_now ? "\x1b" : "\r";
      did = "disk " + std::to_string(last_asked_) + (escape_now ? ", Escape" : "");
    } else if (wait.shows("...Press any key") || wait.shows("Press <ESCAPE>")) {
      // The update's opening, an index not found.
      const std::vector<int> indexed = disks_.with_index();
      const int index_disk = indexed.empty() ? 1 : indexed.back();
      int disk = user_.disk_for_opening(index_disk, dice_);
      if (plan.wrong_disk_first && waits == 1)
        disk = index_disk == 1 ? 2 : index_disk - 1;
      disks_.insert(disk);
      key = escape_now ? "\x1b" : "\r";
      did = "disk " + std::to_string(disk) + (escape_now ? ", Escape" : "");
    } else {
      // No box: the delete-or-rename question, read straight from the keyboard.
      key = std::string(1, user_.answer(dice_));
      did = "answered " + key;
    }
    result.waits.push_back(wait.first_row + " -> " + did);
    return key;
  }

  Disks& disks_;
  std::string sources_;
  User& user_;
  Dice& dice_;
  int last_asked_ = 0;
};

}  // namespace property

#endif  // DSPAN_TESTS_E2E_PROPERTY_PROPERTY_RUN_H_
