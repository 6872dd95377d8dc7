// What the host cannot do is said, not passed over: a source directory that cannot be read, a
// closing message that cannot be written, a destination longer than the host can name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/set_run.h"
#include "harness/traced_run.h"
#include "pty/temp_tree.h"

namespace {

class HostLimitsTest : public set_run::SetTest {};

/// A way of making the sources' directory unreadable, and the host's reason it gives.
struct Unreadable {
  std::string name;
  std::string binary;
  std::vector<std::string> wrapper;  ///< arguments before the program
  std::string reason;
};

TEST_F(HostLimitsTest, ADirectoryThatCannotBeReadIsNamedWithItsReason) {
  if (const std::string why = traced::unavailable(); !why.empty())
    GTEST_SKIP() << why;
  add("A.DAT", 1024);
  disks_.insert(1);
  const Unreadable ways[] = {
      // As under a limit of open files: the sanitizers of a test build cannot run under one.
      {"no descriptor left to open it",
       std::string(traced::strace),
       {"-f", "-qq", "-o", "/dev/null", "-P", sources_.path(), "-e", "trace=openat", "-e",
        "inject=openat:error=EMFILE"},
       "Too many open files"},
      {"reading it fails",
       std::string(traced::strace),
       {"-f", "-qq", "-o", "/dev/null", "-P", sources_.path(), "-e", "trace=getdents64", "-e",
        "inject=getdents64:error=EIO"},
       "Input/output error"},
  };
  for (const Unreadable& way : ways) {
    SCOPED_TRACE(way.name);
    pty::Options options = set_run::set_options(disks_, sources_.path(), {"N", "A:", "C:\\*.*"},
                                                "16K", {{"ASAN_OPTIONS", "detect_leaks=0"}});
    options.binary = way.binary;
    std::vector<std::string> args = way.wrapper;
    args.push_back(pty::dspan_binary());
    args.insert(args.end(), options.args.begin(), options.args.end());
    options.args = args;
    const pty::PlainRun run = pty::run_without_terminal(options, std::string(4, '\r'));
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("no file gathered from 'C:\\*.*': its directory cannot be read: " +
                           way.reason),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("it matches no file"), std::string::npos) << run.err;
    EXPECT_TRUE(pty::list_dir(disks_.disk(1)).empty());
  }
}

TEST_F(HostLimitsTest, AClosingMessageThatCannotBeWrittenIsAnErrorReport) {
  add("A.DAT", 1024);
  disks_.insert(1);
  pty::Options options =
      set_run::set_options(disks_, sources_.path(), {"N", "A:", "C:\\*.*"}, "16K", {});
  // Standard output on a full device: the closing line cannot be written.
  options.binary = "/bin/sh";
  options.args.insert(options.args.begin(),
                      {"-c", "exec \"$0\" \"$@\" >/dev/full", pty::dspan_binary()});
  const pty::PlainRun run = pty::run_without_terminal(options, std::string(4, '\r'));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("dspan: the closing message cannot be written: /DSPAN: $End"),
            std::string::npos)
      << run.err;
  // The set itself went through.
  EXPECT_EQ(index_on(1), (std::vector<std::string>{"        A.DAT  8-27-1992  9: 5     1024   1"}));
}

TEST_F(HostLimitsTest, ADestinationLongerThanTheHostCanNameIsRefusedBeforeAnythingIsMade) {
  add("A.DAT", 1024);
  disks_.insert(1);
  std::string destination = "A:";
  for (int level = 0; level < 2100; ++level)
    destination += "\\a";
  destination += "\\b";
  ASSERT_EQ(destination.size(), 4204u);
  const pty::PlainRun run = set_run::run_plain(
      disks_, sources_.path(), {"N", destination, "C:\\*.*"}, "16K", std::string(4, '\r'));
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("dspan: the destination is longer than the host can name"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.out.find("FAILURE"), std::string::npos) << run.out;
  EXPECT_TRUE(pty::list_dir(disks_.disk(1)).empty());
}

}  // namespace
