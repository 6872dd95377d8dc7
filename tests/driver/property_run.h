#ifndef DSPAN_TESTS_DRIVER_PROPERTY_RUN_H_
#define DSPAN_TESTS_DRIVER_PROPERTY_RUN_H_

// One run of the real program in a pseudo-terminal, driven by a user who answers every wait,
// cut short where the plan says: Escape at a prompt, SIGKILL at a prompt, or SIGKILL at the
// n-th call of one system call (strace's fault injection, so the kill falls at the same point
// each time the seed is run).

#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/property_world.h"
#include "pty/pty_session.h"

namespace property {

/// Where a run is cut short.
struct RunPlan {
  enum class Cut { none, escape_at_prompt, kill_at_prompt, kill_at_call };
  char mode = 'N';
  Cut cut = Cut::none;
  int prompt = 0;                 ///< escape or kill at this wait (from 1)
  std::string call;               ///< kill at this system call...
  int call_number = 0;            ///< ...the n-th time it is made
  bool wrong_disk_first = false;  ///< mode U: a disk without the index is put in first

  std::string describe() const {
    std::string text = std::string("mode ") + mode;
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
    }
    if (wrong_disk_first)
      text += ", a wrong disk first";

    return text;
  }
};

/// What a run did.
struct RunResult {
  int status = -1;
  bool completed = false;          ///< it wrote its closing message of a whole session
  std::string screen;              ///< the screen as it ended
  std::string output;              ///< every byte the program wrote
  std::vector<std::string> waits;  ///< what each wait showed, and what the user did
};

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

/// Waits for the next key wait; false when the program ended first.
inline bool wait_for_key(pty::PtySession& session, bool traced) {
  int seen = 0;
  // Seen twice with a read of the terminal between: the screen then shows all it drew.
  if (session.wait_until(
          [&](const pty::PtySession& s) {
            seen = in_key_wait(s, traced) ? seen + 1 : 0;
            return seen >= 2;
          },
          pty::PtySession::Duration(3000)))
    return true;
  // A key wait of another shape than the one looked for: the terminal's own signs, slower.
  return session.running() && session.wait_for_key_wait(pty::PtySession::Duration(17000));
}

/// Types `key` and waits until the program has taken it.
inline void press(pty::PtySession& session, bool traced, std::string_view key) {
  const std::size_t before = session.output().size();
  session.send(key);
  session.wait_until(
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

  RunResult run(const RunPlan& plan, const std::string& disk_size) {
    user_.new_run();
    const bool traced = plan.cut == RunPlan::Cut::kill_at_call;
    pty::Options options;
    std::vector<std::string> args = {std::string(1, plan.mode), disks_.destination()};
    if (plan.mode != 'L')
      args.push_back("C:\\*.*");
    options.env = {{"DSPAN_DRIVE_A", disks_.drive().drive_root()},
                   {"DSPAN_DRIVE_A_SIZE", disk_size},
                   {"DSPAN_DRIVE_C", sources_}};
    if (traced) {
      options.binary = "/usr/bin/strace";
      options.args = {
          "-o", "/dev/null", "-e",
          "inject=" + plan.call + ":signal=SIGKILL:when=" + std::to_string(plan.call_number),
          pty::dspan_binary()};
      // The leak check cannot run under a tracer.
      options.env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
    }
    options.args.insert(options.args.end(), args.begin(), args.end());

    pty::PtySession session(options);
    RunResult result;
    int waits = 0;
    while (wait_for_key(session, traced)) {
      ++waits;
      const Wait wait = Wait::of(session);
      if (plan.prompt == waits && plan.cut == RunPlan::Cut::kill_at_prompt) {
        result.waits.push_back(wait.first_row + " -> SIGKILL");
        ::kill(program_pid(session, traced), SIGKILL);
        break;
      }
      const std::string key = answer(wait, plan, waits, result);
      press(session, traced, key);
    }
    result.status = session.wait_exit(pty::PtySession::Duration(20000));
    result.screen = session.screen_text();
    result.output = session.output();
    const std::string closing = plan.mode == 'L' ? "/DSPAN: $END" : "/DSPAN: $End";
    result.completed = result.status == 0 && result.output.find(closing) != std::string::npos;
    return result;
  }

 private:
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

#endif  // DSPAN_TESTS_DRIVER_PROPERTY_RUN_H_
