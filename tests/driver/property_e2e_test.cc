// Random sessions against the real program: modes N, U and L one after another on one set of
// disks, the sources edited between runs, random answers to the delete-or-rename question,
// a wrong disk put in at the update's opening, and runs cut short by Escape or by SIGKILL at a
// prompt or at the n-th write, rename, open, stamp or sync. After every run the set must hold
// its invariant (see property_check.h).
//
// Seeded and repeatable. DSPAN_PROPERTY_SESSIONS sets how many sessions run (a few dozen by
// default, split over the shards below), DSPAN_PROPERTY_SEED the first seed, DSPAN_PROPERTY_KILLS=0
// leaves the kills out. A failure names the seed that runs it again alone.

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
#include <vector>

#include "driver/fault_fixture.h"
#include "driver/property_check.h"
#include "driver/property_run.h"
#include "driver/property_world.h"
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

/// The program's last report or closing message, for a report of ours.
std::string last_lines(const std::string& output) {
  const std::size_t report = output.rfind("dspan: ");
  const std::size_t closing = output.rfind("/DSPAN: ");
  std::size_t at = report == std::string::npos    ? closing
                   : closing == std::string::npos ? report
                                                  : std::max(report, closing);
  if (at == std::string::npos)
    return "(nothing)";
  std::string plain;
  for (; at < output.size() && output[at] != '\x1b'; ++at) {
    if (output[at] != '\r')
      plain += output[at];
  }
  return plain;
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
  Session(std::uint64_t seed, bool kills, const std::string& working_directory)
      : seed_(seed),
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
    const std::string disk_size = dice_.pick(std::vector<std::string>{"8K", "12K", "16K"});
    for (int number = 1; number <= runs; ++number) {
      sources_.edit(dice_);
      const RunPlan plan = next_plan(number == 1);
      if (plan.mode == 'N')
        disks_.format_all();
      property::Snapshot before;
      disks_.snapshot(before);
      property::take_snapshot(sources_dir_.path(), "sources", "", before);
      property::take_snapshot(working_, "working directory", "", before);

      property::Runner runner(disks_, sources_dir_.path(), *user_, dice_);
      const property::RunResult result = runner.run(plan, disk_size);
      history_ += "run " + std::to_string(number) + ": " + plan.describe() + ", status " +
                  std::to_string(result.status) + (result.completed ? ", whole" : "") + ", " +
                  std::to_string(result.waits.size()) + " waits\n";
      if (result.status == 1)
        history_ += "  it said: " + last_lines(result.output) + "\n";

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
        property::check_index(disks_, disk, sources_, findings);
      if (result.completed && plan.cut == RunPlan::Cut::none) {
        if (plan.mode == 'L')
          property::check_complete_log(disks_, findings);
        else
          property::check_complete_update(disks_, sources_, findings);
      }
      if (result.status == 1 && !expected_report(result.output))
        findings.add("the run stopped with an error report: " + last_lines(result.output));
      else if (result.status != 0 && result.status != 128 + 9 && result.status != 1)
        findings.add("the run ended with status " + std::to_string(result.status));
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
    const bool indexed = !disks_.with_index().empty();
    if (first) {
      plan.mode = 'N';
    } else if (indexed) {
      plan.mode = dice_.chance(0.7) ? 'U' : (dice_.chance(0.5) ? 'L' : 'N');
    } else {
      // A set without an index: the user rebuilds it, or starts anew.
      plan.mode = dice_.chance(0.7) ? 'L' : 'N';
    }
    plan.wrong_disk_first = plan.mode == 'U' && dice_.chance(0.2);
    const int cut = dice_.between(0, 99);
    // Mode L ended early lists only the disks read so far: a set the user cut short on purpose.
    if (cut < 10 && plan.mode != 'L') {
      plan.cut = RunPlan::Cut::escape_at_prompt;
      plan.prompt = dice_.between(1, 6);
    } else if (kills_ && cut < 20) {
      plan.cut = RunPlan::Cut::kill_at_prompt;
      plan.prompt = dice_.between(1, 6);
    } else if (kills_ && cut < 50) {
      const KillPoint& point = dice_.pick(kill_points());
      plan.cut = RunPlan::Cut::kill_at_call;
      plan.call = point.call;
      plan.call_number = dice_.between(1, point.most);
    }
    return plan;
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

  std::uint64_t seed_;
  bool kills_;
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
  int run = 0;
  for (int i = GetParam(); i < sessions; i += shards) {
    Session session(first_seed + static_cast<std::uint64_t>(i), kills, working.path());
    const std::optional<std::string> failure = session.run();
    ++run;
    if (setting("DSPAN_PROPERTY_VERBOSE", 0) != 0)
      std::printf("session %d:\n%s", i, session.history().c_str());
    if (failure) {
      ADD_FAILURE() << *failure;
      break;
    }
  }
  RecordProperty("sessions", run);
}

INSTANTIATE_TEST_SUITE_P(Shards, PropertyTest, ::testing::Range(0, shards));

}  // namespace
