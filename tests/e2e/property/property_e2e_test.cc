// Random sessions against the real program: modes N, U and L one after another on one set of
// disks, the sources edited between runs, random answers to the delete-or-rename question,
// a wrong disk put in at the update's opening, and runs cut short by Escape or by SIGKILL at a
// prompt or at the n-th write, rename, open, stamp or sync. The world changes under the runs:
// sources rewritten, grown and cut at a prompt and while their copy is made, a disk's own set
// directory given as a source, names in two cases and copies the user puts on a second disk, a
// sync that fails. Now and then dspan-verify checks the set, an open failing under it or its
// files few. After every run the set must hold its invariant (see property_check.h).
//
// Seeded and repeatable. DSPAN_PROPERTY_SESSIONS sets how many sessions run (a few dozen by
// default, split over the shards below), DSPAN_PROPERTY_SEED the first seed, DSPAN_PROPERTY_KILLS=0
// leaves the kills out (and every other action made through strace), DSPAN_PROPERTY_GO_ON=1 goes
// on after a failure. A failure names the seed that runs it again alone.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/property/property_check.h"
#include "e2e/property/property_run.h"
#include "e2e/property/property_world.h"
#include "harness/fault_fixture.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

using property::Dice;
using property::RunPlan;

constexpr int shards = 8;
constexpr int default_sessions = 24;
constexpr std::uint64_t default_seed = 20261224;

std::uint64_t setting(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

/// The system calls a kill is injected at, and how many of each a run makes at most before
/// the point is past.
struct KillPoint {
  std::string call;
  int most;
};

const std::vector<KillPoint>& kill_points() {
  static const std::vector<KillPoint> points = {
      {"write", 40},    {"write", 12},    {"rename", 6}, {"openat", 30},
      {"utimensat", 5}, {"fdatasync", 4}, {"syncfs", 3}, {"unlink", 3},
  };
  return points;
}

/// The syncs a failure is injected at, and how many of each a run makes at most.
const std::vector<KillPoint>& sync_points() {
  static const std::vector<KillPoint> points = {{"syncfs", 4}, {"fdatasync", 6}};
  return points;
}

/// What the sessions did, for the test's record: proof that every action ran.
struct Figures {
  int sessions = 0, runs = 0, kills = 0, changes_at_prompt = 0, changes_during_copy = 0,
      own_folder_runs = 0, failed_syncs = 0, verify_runs = 0, verify_faults = 0, names_twice = 0;

  std::string describe() const {
    return std::to_string(sessions) + " sessions, " + std::to_string(runs) + " runs, " +
           std::to_string(kills) + " kills, " + std::to_string(changes_at_prompt) +
           " changes at prompts, " + std::to_string(changes_during_copy) +
           " changes during copies, " + std::to_string(own_folder_runs) + " own-folder runs, " +
           std::to_string(failed_syncs) + " failed syncs, " + std::to_string(verify_runs) +
           " verify runs (" + std::to_string(verify_faults) + " with a fault), " +
           std::to_string(names_twice) + " names put on a second disk";
  }
};

/// The program's reports and closing message, for a report of ours.
std::string last_lines(const std::string& output) {
  std::string lines;
  for (const std::string_view start : {"dspan: ", "dspan-verify: ", "/DSPAN"}) {
    for (std::size_t at = output.find(start); at != std::string::npos;
         at = output.find(start, at + 1)) {
      const std::size_t end = output.find_first_of("\r\n\x1b", at);
      lines += (lines.empty() ? "" : " | ") + output.substr(at, end - at);
    }
  }
  return lines.empty() ? "(nothing)" : lines;
}

/// Whether an error report is one the session can lead to by itself: nothing to gather, an
/// index of no line that mode L wrote when it read no file, a last disk with no room for it.
bool expected_report(const std::string& output) {
  // A last disk too full for the index is the user's to see to; what it leaves is checked.
  return output.find("every file it matches is left out") != std::string::npos ||
         output.find("holds no whole line") != std::string::npos ||
         output.find("cannot write the index") != std::string::npos;
}

/// One session: a set made, then updated, rebuilt and made anew, run after run.
class Session {
 public:
  /// `working_directory` is the program's current directory, which it must leave alone too.
  Session(std::uint64_t seed, bool kills, const std::string& working_directory, Figures& figures)
      : figures_(figures),
        seed_(seed),
        kills_(kills),
        working_(working_directory),
        dice_(seed),
        disks_(dice_.chance(0.4), property::Runner::most_disks + 1),
        sources_(sources_dir_.path()) {}

  /// Runs the session; the first run whose checks fail ends it, described in the result.
  std::optional<std::string> run() {
    user_ = property::choose_user(dice_);
    history_ += user_->describe();
    const int runs = dice_.between(4, 8);
    disk_size_ = dice_.pick(std::vector<std::string>{"8K", "12K", "16K"});
    bool whole = false;
    for (int number = 1; number <= runs; ++number) {
      // The user checks a set made whole, now and then after editing the sources again.
      const bool check_first = whole && dice_.chance(0.3);
      if (check_first)
        if (auto failure = verify_run(); failure)
          return failure;
      sources_.edit(dice_);
      if (whole && !check_first && dice_.chance(0.2))
        if (auto failure = verify_run(); failure)
          return failure;
      const RunPlan plan = next_plan(number == 1);
      if (plan.mode == 'N')
        disks_.format_all();
      if (plan.mode == 'L' && dice_.chance(0.5)) {
        if (const std::string planted = disks_.plant_twice(dice_); !planted.empty()) {
          history_ += "the user " + planted + "\n";
          ++figures_.names_twice;
        }
      }
      property::Snapshot before;
      disks_.snapshot(before);
      property::take_snapshot(sources_dir_.path(), "sources", "", before);
      property::take_snapshot(working_, "working directory", "", before);
      if (plan.own_folder != 0 && dice_.chance(0.7))
        edit_on_disk(plan.own_folder);
      const property::Snapshot own_sources =
          plan.own_folder != 0 ? disks_.gathered_from(plan.own_folder) : property::Snapshot{};

      sources_.start_run();
      property::Runner runner(disks_, sources_dir_.path(), *user_, dice_);
      const property::RunResult result = runner.run(
          plan, disk_size_,
          [&](const std::string& held_open) { return change_source(held_open, before); });
      note_run(number, plan, result);

      property::Findings findings;
      property::Snapshot after;
      disks_.snapshot(after);
      property::take_snapshot(sources_dir_.path(), "sources", "", after);
      property::take_snapshot(working_, "working directory", "", after);
      property::check_untouched(before, after, findings);
      const std::vector<int> indexed = disks_.with_index();
      if (indexed.size() > 1)
        findings.add("more than one disk holds an index");
      for (const int disk : indexed)
        property::check_index(disks_, disk, sources_, findings, edited_on_disks_);
      if (plan.own_folder != 0)
        property::check_own_sources(disks_, plan.own_folder, own_sources, findings);
      if (result.completed && plan.cut == RunPlan::Cut::none && plan.own_folder == 0) {
        if (plan.mode == 'L')
          property::check_complete_log(disks_, findings);
        else
          property::check_complete_update(disks_, sources_, findings);
      }
      const bool sync_failed = plan.cut == RunPlan::Cut::fail_call &&
                               result.trace.find("(INJECTED)") != std::string::npos;
      if (sync_failed)
        check_after_failed_sync(plan, result, findings);
      check_status(result, sync_failed, findings);
      whole = result.completed && plan.mode != 'L' && disks_.with_index().size() == 1;
      // A new set, or an index made anew from what the disks hold, lists the user's edits.
      if (plan.mode == 'N' || (plan.mode == 'L' && result.completed))
        edited_on_disks_.clear();
      if (!findings.faults.empty())
        return report(findings, result);
    }
    return std::nullopt;
  }

  /// What each run was and how it ended.
  const std::string& history() const { return history_; }

 private:
  RunPlan next_plan(bool first) {
    RunPlan plan;
    const std::vector<int> indexes = disks_.with_index();
    const bool indexed = !indexes.empty();
    if (first) {
      plan.mode = 'N';
    } else if (indexed) {
      plan.mode = dice_.chance(0.7) ? 'U' : (dice_.chance(0.5) ? 'L' : 'N');
    } else {
      // A set without an index: the user rebuilds it, or starts anew.
      plan.mode = dice_.chance(0.7) ? 'L' : 'N';
    }
    plan.wrong_disk_first = plan.mode == 'U' && dice_.chance(0.2);
    // A disk of the set reached through its own directory, while another is in the drive.
    const int last = disks_.last_disk();
    if (plan.mode == 'U' && indexed && last >= 2 && dice_.chance(0.15)) {
      plan.own_folder = dice_.between(1, last - 1);
      plan.own_folder += plan.own_folder >= indexes.back() ? 1 : 0;
    }
    if (plan.mode != 'L' && dice_.chance(0.25))
      plan.change_at_wait = dice_.between(1, 4);
    const int cut = dice_.between(0, 99);
    // Mode L ended early lists only the disks read so far: a set the user cut short on purpose.
    if (cut < 10 && plan.mode != 'L') {
      plan.cut = RunPlan::Cut::escape_at_prompt;
      plan.prompt = dice_.between(1, 6);
    } else if (kills_ && cut < 18) {
      plan.cut = RunPlan::Cut::kill_at_prompt;
      plan.prompt = dice_.between(1, 6);
    } else if (kills_ && cut < 42) {
      const KillPoint& point = dice_.pick(kill_points());
      plan.cut = RunPlan::Cut::kill_at_call;
      plan.call = point.call;
      plan.call_number = dice_.between(1, point.most);
    } else if (kills_ && cut < 54 && plan.mode != 'L') {
      plan.cut = RunPlan::Cut::stop_at_read;
      plan.call_number = dice_.between(1, 6);
    } else if (kills_ && cut < 62) {
      const KillPoint& point = dice_.pick(sync_points());
      plan.cut = RunPlan::Cut::fail_call;
      plan.call = point.call;
      plan.call_number = dice_.between(1, point.most);
    }
    return plan;
  }

  /// The user edits a file of the set on `disk` in place, newer than its line in the index: a
  /// file the next run, given that directory as a source, takes for newer than its copy, which
  /// is the file itself. The line is the user's to have made untrue; it is not checked while the
  /// file stays as the user left it.
  void edit_on_disk(int disk) {
    std::vector<std::string> names;
    for (const auto& [name, state] : disks_.gathered_from(disk))
      names.push_back(name);
    if (names.empty())
      return;
    const std::string name = dice_.pick(names);
    const std::string path = disks_.set_directory(disk) + "/" + name;
    std::string content = pty::read_file(path);
    content += "edited on the disk";
    pty::write_file(path, content);
    pty::set_mtime(path, property::minute_time(sources_.later_minute()));
    sources_.remember(name, content);
    edited_on_disks_[{name, disk}] = property::entry_state(path);
    history_ += "the user edited " + name + " on disk " + std::to_string(disk) + "\n";
  }

  /// Changes the source the program holds open under the sources' root, else any; what no run
  /// may touch takes the source's new state.
  std::string change_source(const std::string& held_open, property::Snapshot& before) {
    std::string name = held_open;
    if (!sources_.files().contains(name)) {
      std::vector<std::string> names;
      for (const auto& [source, file] : sources_.files())
        names.push_back(source);
      if (names.empty())
        return "no source to change";
      name = dice_.pick(names);
    }
    const std::string did = sources_.change(dice_, name);
    before["sources/" + name] = property::entry_state(sources_dir_.path() + "/" + name);
    return did.empty() ? "no change of " + name : did;
  }

  void note_run(int number, const RunPlan& plan, const property::RunResult& result) {
    history_ += "run " + std::to_string(number) + ": " + plan.describe() + ", status " +
                std::to_string(result.status) + (result.completed ? ", whole" : "") + ", " +
                std::to_string(result.waits.size()) + " waits\n";
    for (const std::string& change : result.changes)
      history_ += "  the user " + change + "\n";
    if (result.status == 1)
      history_ += "  it said: " + last_lines(result.output) + "\n";
    ++figures_.runs;
    figures_.kills += result.status == 128 + 9 ? 1 : 0;
    for (const std::string& change : result.changes) {
      if (change.find(" during a copy") != std::string::npos)
        ++figures_.changes_during_copy;
      else
        ++figures_.changes_at_prompt;
    }
    figures_.own_folder_runs += plan.own_folder != 0 ? 1 : 0;
    figures_.failed_syncs +=
        plan.cut == RunPlan::Cut::fail_call && result.trace.find("(INJECTED)") != std::string::npos
            ? 1
            : 0;
  }

  /// A sync that failed is never passed over: the run does not end as a whole one, and the
  /// index does not take its name after it.
  static void check_after_failed_sync(const RunPlan& plan, const property::RunResult& result,
                                      property::Findings& findings) {
    if (result.completed)
      findings.add("a failed " + plan.call + " was passed over: the run ended whole");
    const std::size_t failed = result.trace.find("(INJECTED)");
    for (std::size_t at = result.trace.find('\n', failed); at != std::string::npos;
         at = result.trace.find('\n', at + 1)) {
      const std::string line =
          result.trace.substr(at + 1, result.trace.find('\n', at + 1) - at - 1);
      if (line.find("DSPAN.$$$") != std::string::npos &&
          (line.find("rename") != std::string::npos || line.find("link") != std::string::npos) &&
          line.find(" = 0") != std::string::npos)
        findings.add("the index took its name after a failed " + plan.call + ": " + line);
    }
  }

  static void check_status(const property::RunResult& result, bool sync_failed,
                           property::Findings& findings) {
    if (result.output.find("runtime error:") != std::string::npos)
      findings.add("the sanitizer saw undefined behaviour: " + last_lines(result.output));
    // After a failed sync the run ends with an error report that says so.
    const bool sync_report =
        sync_failed && (result.output.find("cannot be put on its medium") != std::string::npos ||
                        result.output.find("cannot close the index") != std::string::npos);
    if (result.status == 1 && !sync_report && !expected_report(result.output))
      findings.add("the run stopped with an error report: " + last_lines(result.output));
    else if (result.status != 0 && result.status != 128 + 9 && result.status != 1)
      findings.add("the run ended with status " + std::to_string(result.status));
  }

  /// dspan-verify over the set as it stands: it writes nothing, it finds true only a set that is
  /// true against the sources, and what it could not read it names, with status 1.
  std::optional<std::string> verify_run() {
    const std::vector<int> indexed = disks_.with_index();
    RunPlan plan;
    plan.mode = 'V';
    const int fault = kills_ ? dice_.between(0, 9) : 9;
    if (fault < 4) {
      plan.limit = RunPlan::Limit::open_fails;
      property::Findings ignored;
      const std::vector<property::Listed> lines =
          property::read_index(disks_, indexed.back(), ignored);
      if (dice_.chance(0.6) && !lines.empty()) {
        plan.unreadable = disks_.through_drive(dice_.pick(lines).name);
      } else if (!sources_.files().empty()) {
        std::vector<std::string> names;
        for (const auto& [name, file] : sources_.files())
          names.push_back(name);
        plan.unreadable = sources_dir_.path() + "/" + dice_.pick(names);
      } else {
        plan.limit = RunPlan::Limit::none;
      }
    } else if (fault < 6) {
      plan.limit = RunPlan::Limit::few_files;
      plan.files_open = dice_.between(6, 9);
    }
    property::Snapshot before;
    disks_.snapshot(before, true);
    property::take_snapshot(sources_dir_.path(), "sources", "", before);
    property::take_snapshot(working_, "working directory", "", before);
    // What it must not find true, worked out before it runs.
    const std::string untrue = property::untrue_in_set(disks_, indexed.back(), sources_);

    sources_.start_run();
    property::Runner runner(disks_, sources_dir_.path(), *user_, dice_);
    const property::RunResult result = runner.run(plan, disk_size_);
    ++figures_.verify_runs;
    const bool injected = result.trace.find("(INJECTED)") != std::string::npos;
    figures_.verify_faults += injected || plan.limit == RunPlan::Limit::few_files ? 1 : 0;
    history_ += "check: " + plan.describe() + (injected ? " (it did)" : "") + ", status " +
                std::to_string(result.status) + "\n";

    property::Findings findings;
    property::Snapshot after;
    disks_.snapshot(after, true);
    property::take_snapshot(sources_dir_.path(), "sources", "", after);
    property::take_snapshot(working_, "working directory", "", after);
    property::check_untouched(before, after, findings);
    if (const std::size_t at = result.output.find("runtime error:"); at != std::string::npos) {
      const std::string report = result.output.substr(at, result.output.find('\n', at) - at);
      // The sanitizer checks an object's type through a pipe; with no descriptor left for it,
      // it takes a sound object for a wrong one. That is its own failure, not the program's.
      const bool sanitizer_starved =
          plan.limit == RunPlan::Limit::few_files &&
          report.find("does not point to an object of type") != std::string::npos;
      if (!sanitizer_starved)
        findings.add("the sanitizer saw undefined behaviour under dspan-verify: " + report);
    }
    if (result.status != 0 && result.status != 1)
      findings.add("dspan-verify ended with status " + std::to_string(result.status));
    if (result.status == 0 && !untrue.empty())
      findings.add("dspan-verify found the set true, but " + untrue);
    if (injected && (result.status != 1 || !names_unreadable(result.output, plan.unreadable)))
      findings.add("dspan-verify could not open " + plan.unreadable +
                   " and did not say so with status 1 (status " + std::to_string(result.status) +
                   ")");
    if (!findings.faults.empty())
      return report(findings, result);
    return std::nullopt;
  }

  /// Whether a report of dspan-verify names the file at `path` as one it could not read.
  static bool names_unreadable(const std::string& output, const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    for (std::size_t at = output.find("dspan-verify: "); at != std::string::npos;
         at = output.find("dspan-verify: ", at + 1)) {
      const std::string line = output.substr(at, output.find_first_of("\r\n", at) - at);
      if (line.find(name) != std::string::npos && line.find("read") != std::string::npos)
        return true;
    }
    return false;
  }

  std::string report(const property::Findings& findings, const property::RunResult& result) {
    std::ostringstream text;
    text << "session seed " << seed_ << " (run it alone: DSPAN_PROPERTY_SEED=" << seed_
         << " DSPAN_PROPERTY_SESSIONS=1)\n"
         << history_;
    for (const std::string& fault : findings.faults)
      text << "  fault: " << fault << "\n";
    text << "waits of the last run:\n";
    for (const std::string& wait : result.waits)
      text << "  " << wait << "\n";
    text << "screen at its end:\n" << result.screen;
    return text.str();
  }

  Figures& figures_;
  std::uint64_t seed_;
  bool kills_;
  std::string disk_size_;
  property::EditedOnDisks edited_on_disks_;
  std::string working_;
  Dice dice_;
  pty::TempDir sources_dir_;
  property::Disks disks_;
  property::Sources sources_;
  std::string history_;
  std::unique_ptr<property::User> user_;
};

class PropertyTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { test_support::use_utc(); }
};

TEST_P(PropertyTest, EveryRunLeavesTheSetAsItsIndexSaysAndNothingElseChanged) {
  if (::access("/proc/self/syscall", R_OK) != 0)
    GTEST_SKIP() << "no /proc/<pid>/syscall to see the program's key waits by";
  const bool kills = setting("DSPAN_PROPERTY_KILLS", 1) != 0;
  if (kills && ::access("/usr/bin/strace", X_OK) != 0)
    GTEST_SKIP() << "strace is not installed; it places the kills";
  const int sessions = static_cast<int>(setting("DSPAN_PROPERTY_SESSIONS", default_sessions));
  const std::uint64_t first_seed = setting("DSPAN_PROPERTY_SEED", default_seed);
  fault::ScopedWorkingDirectory working;
  Figures figures;
  for (int i = GetParam(); i < sessions; i += shards) {
    Session session(first_seed + static_cast<std::uint64_t>(i), kills, working.path(), figures);
    const std::optional<std::string> failure = session.run();
    ++figures.sessions;
    if (setting("DSPAN_PROPERTY_VERBOSE", 0) != 0)
      std::printf("session %d:\n%s", i, session.history().c_str());
    if (failure) {
      ADD_FAILURE() << *failure;
      // Going on shows what else fails; by default the first failure ends the shard.
      if (setting("DSPAN_PROPERTY_GO_ON", 0) == 0)
        break;
    }
  }
  std::printf("shard %d: %s\n", GetParam(), figures.describe().c_str());
  RecordProperty("sessions", figures.sessions);
  RecordProperty("runs", figures.runs);
  RecordProperty("kills", figures.kills);
  RecordProperty("changes_at_prompts", figures.changes_at_prompt);
  RecordProperty("changes_during_copies", figures.changes_during_copy);
  RecordProperty("own_folder_runs", figures.own_folder_runs);
  RecordProperty("failed_syncs", figures.failed_syncs);
  RecordProperty("verify_runs", figures.verify_runs);
  RecordProperty("verify_faults", figures.verify_faults);
  RecordProperty("names_twice", figures.names_twice);
}

INSTANTIATE_TEST_SUITE_P(Shards, PropertyTest, ::testing::Range(0, shards));

}  // namespace
