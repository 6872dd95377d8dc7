// The companions' usage through the real binaries: every way a user asks for it shows it and ends
// the run well, with no drive needed; a first argument that asks for nothing is a set as before.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "pty/pty_session.h"
#include "restore/restore_command.h"
#include "verify/verify_command.h"

namespace {

struct CompanionProgram {
  std::string_view name;
  std::string binary;
  std::string_view usage;
  std::string_view end;  ///< the closing message after the usage, CR LF included
};

std::vector<CompanionProgram> companions() {
  return {
      {"dspan-verify", pty::verify_binary(), verify_usage_text(), "/DSPAN-VERIFY: $End\r\n"},
      {"dspan-restore", pty::restore_binary(), restore_usage_text(), "/DSPAN-RESTORE: $End\r\n"},
  };
}

/// A run with no drive mapped at all: the usage needs none.
pty::PlainRun run_plain(const CompanionProgram& program, std::vector<std::string> args) {
  pty::Options options;
  options.args = std::move(args);
  options.binary = program.binary;
  return pty::run_without_terminal(options, "");
}

TEST(CompanionUsageTest, EveryRequestForHelpShowsTheUsage) {
  const std::vector<std::vector<std::string>> requests = {
      {}, {"/?"}, {"/H"}, {"/h"}, {"-h"}, {"--help"}, {"--help", "A:", "restored"}, {"-h", "A:"},
  };
  for (const CompanionProgram& program : companions()) {
    for (const std::vector<std::string>& args : requests) {
      SCOPED_TRACE(std::string(program.name) + " " + (args.empty() ? "(none)" : args.front()));
      const pty::PlainRun run = run_plain(program, args);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, std::string(program.usage) + std::string(program.end));
      EXPECT_EQ(run.err, "");
    }
  }
}

TEST(CompanionUsageTest, ArgumentsThatAskForNoHelpAreTakenForTheSet) {
  for (const CompanionProgram& program : companions()) {
    for (std::string_view set : {"-help", "--h", "help"}) {
      SCOPED_TRACE(std::string(program.name) + " " + std::string(set));
      const pty::PlainRun run = run_plain(program, {std::string(set), "restored"});
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, std::string(program.name) + ": the set " + std::string(set) +
                             " MUST contain drive info, as A: or A:\\SAVE\n");
    }
  }
}

}  // namespace
