/*
 * Checks which lock file a drive root maps to and that claiming a drive can be repeated within one
 * process. Paths that reach the same root entry by different routes must agree on the lock, while
 * different entries must not.
 */
#include "dos/disk/drive_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

TEST(DriveLock, OneLockFileForEverySpellingOfARootAndNoneShared) {
  pty::TempDir dir;
  ASSERT_EQ(mkdir((dir / "disk1").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "disk2").c_str(), 0755), 0);
  ASSERT_EQ(symlink((dir / "disk1").c_str(), (dir / "drive").c_str()), 0);
  // A link back to the directory itself: links in the leading part of a path are resolved, though
  // the last name, itself a link, is kept.
  ASSERT_EQ(symlink(dir.path().c_str(), (dir / "here").c_str()), 0);
  const std::string drive = dos::drive_lock_path(dir / "drive");
  EXPECT_EQ(drive.rfind("/tmp/dspan-drive-", 0), 0u) << drive;
  for (const std::string& spelling :
       {dir / "drive/", dir / "./drive", dir / "disk2/../drive", dir / "here/drive"}) {
    EXPECT_EQ(dos::drive_lock_path(spelling), drive) << spelling;
  }
  // The link is the drive: the disk it leads to now, or another disk, is not.
  EXPECT_NE(dos::drive_lock_path(dir / "disk1"), drive);
  EXPECT_NE(dos::drive_lock_path(dir / "disk2"), dos::drive_lock_path(dir / "disk1"));
}

TEST(DriveLock, ARunMayClaimItsOwnDriveAgain) {
  pty::TempDir dir;
  test_support::ScopedEnv drive("DSPAN_DRIVE_Q", dir.path());
  EXPECT_TRUE(dos::claim_drive('Q'));
  // The lower case letter names the same drive, so this is a second claim while the first is still
  // held.
  EXPECT_TRUE(dos::claim_drive('q'));
  EXPECT_TRUE(pty::file_exists(dos::drive_lock_path(dir.path())));
  // A letter with no directory behind it can be claimed as well.
  test_support::ScopedEnv unnamed("DSPAN_DRIVE_R", std::nullopt);
  EXPECT_TRUE(dos::claim_drive('R'));
}

}  // namespace
