// One run at a time per drive: a second run on a drive in use stops at its start, naming the
// drive, with every disk as it was; runs on other drives, and later runs, go on.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/disk/drive_lock.h"
#include "dos/host/drive_claim.h"
#include "harness/set_run.h"
#include "harness/traced_run.h"
#include "pty/temp_tree.h"

namespace {

using set_run::Environment;
using set_run::SetRun;
using Names = std::vector<std::string>;

class DriveLockTest : public set_run::SetTest {
 protected:
  /// A second run on the disk set, with no terminal and every key Enter.
  pty::PlainRun second_run(std::string_view mode, std::string_view destination,
                           const Environment& more = {}) {
    return set_run::run_plain(disks_, sources_.path(),
                              {std::string(mode), std::string(destination), "C:\\*.*"}, "16K",
                              std::string(6, '\r'), more);
  }
};

/// A second run that finds the drive in use, and the drive its report names.
struct BusyCase {
  std::string_view name;
  std::string_view mode;
  std::string_view destination;
  std::string drive_b;  ///< the same root spelt another way, empty for no drive B
  std::string_view drive;
};

TEST_F(DriveLockTest, SecondRunOnADriveInUseStopsAtItsStart) {
  add("A.DAT", 6 * 1024);
  add("B.DAT", 5 * 1024);
  run_session("N", {"C:\\*.*"});
  ASSERT_EQ(disks_with_index(1), std::vector<int>{1});
  const auto disk_before = set_run::snapshot(disks_.disk(1));
  add("NEW.DAT", 1024, {1992, 8, 27, 10, 0, 0});

  SetRun& first = start("U", {"C:\\*.*"});
  ASSERT_TRUE(first.wait_for_key());
  disks_.insert(1);
  const std::string drive = disks_.drive_root();
  const BusyCase cases[] = {
      {"an update", "U", "A:", "", "A:"},
      {"a new set", "N", "a:\\", "", "A:"},
      {"a new index", "L", "A:", "", "A:"},
      {"the same root under another letter", "U", "B:", disks_.disk(1) + "/.././drive/", "B:"},
      {"the same root ending in a dot", "U", "B:", drive + "/.", "B:"},
      {"the same root with repeated separators", "U", "B:", drive + "//.//", "B:"},
  };
  for (const BusyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Environment more =
        c.drive_b.empty() ? Environment{} : Environment{{"DSPAN_DRIVE_B", c.drive_b}};
    const pty::PlainRun run = second_run(c.mode, c.destination, more);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("dspan: drive " + std::string(c.drive) + " is in use"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("/DSPAN:"), std::string::npos) << run.out;
    EXPECT_EQ(set_run::snapshot(disks_.disk(1)), disk_before);
  }

  // The first run goes on as if alone, and once it has ended the drive is free again.
  first.press(set_run::enter);
  EXPECT_EQ(first.run_to_end(), 0) << first.session().screen_text();
  EXPECT_TRUE(first.wrote_line("/DSPAN: $End")) << first.session().output();
  EXPECT_NE(pty::read_file(on_disk(1, "DSPAN.$$$")).find("NEW.DAT"), std::string::npos);
  const pty::PlainRun later = second_run("L", "A:");
  EXPECT_EQ(later.status, 0) << later.err;
}

TEST_F(DriveLockTest, RunOnAnotherDriveGoesOnMeanwhile) {
  add("A.DAT", 1024);
  SetRun& first = start("N", {"C:\\*.*"});
  ASSERT_TRUE(first.wait_for_key());

  pty::DiskSet other(1);
  other.insert(1);
  const pty::PlainRun run = set_run::run_plain(other, sources_.path(), {"N", "A:", "C:\\*.*"},
                                               "16K", std::string(4, '\r'));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("/DSPAN: $End"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(pty::list_dir(other.disk(1)), (Names{"A.DAT", "DSPAN.$$$"}));
  first.press(set_run::escape);
  EXPECT_EQ(first.session().wait_exit(), 0);
}

/// Where a lock file of the drive with root `root` would lie.
std::string lock_file_of(const std::string& root) {
  return "/tmp/" + dos::drive_lock_name(root) + ".lock";
}

TEST_F(DriveLockTest, NoRunLeavesALockBehindHoweverItEnds) {
  add("A.DAT", 1024);
  // Each run on a drive root of its own: a lock left behind would be one more each time.
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed at its first prompt" : "run to its end");
    pty::DiskSet fresh(1);
    SetRun run(fresh, sources_.path(), {"N", "A:", "C:\\*.*"}, "16K");
    ASSERT_TRUE(run.wait_for_key());
    if (killed) {
      ::kill(run.session().pid(), SIGKILL);
      EXPECT_EQ(run.session().wait_exit(), 128 + SIGKILL);
    } else {
      fresh.insert(1);
      run.press(set_run::enter);
      EXPECT_EQ(run.run_to_end(), 0) << run.session().screen_text();
    }
    EXPECT_FALSE(pty::file_exists(lock_file_of(fresh.drive_root())));
    // The drive is free again at once.
    fresh.insert(1);
    const pty::PlainRun later =
        set_run::run_plain(fresh, sources_.path(), {"L", "A:"}, "16K", std::string(4, '\r'));
    EXPECT_EQ(later.status, 0) << later.err;
  }
}

/// Something another user put where a lock file of the drive would be.
struct Planted {
  std::string_view name;
  std::function<void(const std::string& lock, const std::string& file)> plant;
};

/// What lstat says of `path`: kind, mode, owner and links, to see that nothing of it changed.
std::string entry_state(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0)
    return "<missing>";
  return std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + " " +
         std::to_string(info.st_nlink);
}

TEST_F(DriveLockTest, NothingPlantedWhereALockFileWouldBeIsChangedOrSharesTheDrive) {
  add("A.DAT", 1024);
  const std::string at = lock_file_of(disks_.drive_root());
  // Another user's private file, beside the lock's place so that a hard link can reach it.
  const std::string theirs = at + ".theirs";
  const Planted planted[] = {
      {"a hard link to another user's file",
       [](const std::string& lock, const std::string& file) {
         ASSERT_EQ(::link(file.c_str(), lock.c_str()), 0);
       }},
      {"a symbolic link to another user's file",
       [](const std::string& lock, const std::string& file) {
         ASSERT_EQ(::symlink(file.c_str(), lock.c_str()), 0);
       }},
      {"a FIFO", [](const std::string& lock,
                    const std::string&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); }},
      {"a directory", [](const std::string& lock,
                         const std::string&) { ASSERT_EQ(::mkdir(lock.c_str(), 0777), 0); }},
  };
  for (const Planted& p : planted) {
    SCOPED_TRACE(p.name);
    pty::write_file(theirs, "private");
    ASSERT_EQ(::chmod(theirs.c_str(), 0600), 0);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    p.plant(at, theirs);
    const std::string planted_state = entry_state(at);
    const std::string their_state = entry_state(theirs);

    SetRun& first = start("N", {"C:\\*.*"});
    ASSERT_TRUE(first.wait_for_key());
    const pty::PlainRun second = second_run("N", "A:");
    EXPECT_EQ(second.status, 1) << second.out << second.err;
    EXPECT_NE(second.err.find("dspan: drive A: is in use"), std::string::npos) << second.err;
    first.press(set_run::escape);
    EXPECT_EQ(first.session().wait_exit(), 0);
    EXPECT_EQ(entry_state(at), planted_state);
    EXPECT_EQ(entry_state(theirs), their_state);
    EXPECT_EQ(pty::read_file(theirs), "private");
    ::rmdir(at.c_str());
    ::unlink(at.c_str());
    ::unlink(theirs.c_str());
  }
}

TEST_F(DriveLockTest, ALockThatCannotBeTakenStopsTheRunBeforeAnythingChanges) {
  if (const std::string why = traced::unavailable(); !why.empty())
    GTEST_SKIP() << why;
  add("A.DAT", 1024);
  disks_.insert(1);
  const pty::PlainRun run = traced::run(
      disks_, sources_.path(),
      {"-f", "-qq", "-o", "/dev/null", "-e", "trace=socket", "-e", "inject=socket:error=EMFILE"},
      {"N", "A:", "C:\\*.*"}, std::string(4, '\r'), "16K");
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("dspan: drive A: cannot be claimed for this run"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out.find("/DSPAN:"), std::string::npos) << run.out;
  EXPECT_TRUE(pty::list_dir(disks_.disk(1)).empty());
}

}  // namespace
