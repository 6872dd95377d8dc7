/*
 * Checks how a drive's root becomes a lock name and how claiming the drive takes that name. The
 * first test compares the names given for many spellings of one path; the second claims a drive
 * twice in one process, then tries to bind the same name on a separate socket to see that it is
 * held.
 */
#include "dos/disk/drive_lock.h"
#include "dos/host/drive_claim.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

using Outcome = dos::DriveClaim::Outcome;

/// Whether another process could bind the claim's name now: false while a claim holds it.
bool name_is_free(const std::string& name) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The name goes after a leading zero byte, which puts it in Linux's abstract namespace, where a
  // bound name leaves no file behind and goes away with its socket.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  // Counts only the zero byte and the name: in an abstract address every byte counts, so the
  // padding of the whole structure would make it another name.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  // Saved before close, which may change errno.
  const int error = errno;
  ::close(fd);
  EXPECT_TRUE(bound || error == EADDRINUSE) << std::strerror(error);
  return bound;
}

TEST(DriveLock, OneLockForEverySpellingOfARootAndNoneShared) {
  pty::TempDir dir;
  ASSERT_EQ(mkdir((dir / "disk1").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "disk1/sub").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "disk2").c_str(), 0755), 0);
  ASSERT_EQ(symlink((dir / "disk1").c_str(), (dir / "drive").c_str()), 0);
  ASSERT_EQ(symlink(dir.path().c_str(), (dir / "here").c_str()), 0);
  ASSERT_EQ(symlink((dir / "disk2").c_str(), (dir / "elsewhere").c_str()), 0);
  const std::string drive = dos::drive_lock_name(dir / "drive");
  EXPECT_EQ(drive.rfind("dspan-drive-", 0), 0u) << drive;
  // For example, `elsewhere/../drive` goes through the link to disk2, up to the directory that
  // holds it, and so back to `drive`.
  for (const std::string& spelling :
       {dir / "drive/", dir / "./drive", dir / "disk2/../drive", dir / "here/drive",
        dir / "drive/.", dir / "drive/./", dir / "/drive//", dir / "drive/sub/..",
        dir / "elsewhere/../drive", dir / "here/disk1/../drive/."}) {
    EXPECT_EQ(dos::drive_lock_name(spelling), drive) << spelling;
  }
  // The link is the drive: the disk it leads to now, or another disk, is not.
  EXPECT_NE(dos::drive_lock_name(dir / "disk1"), drive);
  EXPECT_NE(dos::drive_lock_name(dir / "disk2"), dos::drive_lock_name(dir / "disk1"));
  // `..` after a link goes up from where the link leads, as the host takes it.
  EXPECT_EQ(dos::drive_lock_name(dir / "drive/.."), dos::drive_lock_name(dir.path()));
}

TEST(DriveLock, ARunMayClaimItsOwnDriveAgain) {
  pty::TempDir dir;
  test_support::ScopedEnv drive("DSPAN_DRIVE_Q", dir.path());
  EXPECT_EQ(dos::claim_drive('Q').outcome, Outcome::held);
  EXPECT_EQ(dos::claim_drive('q').outcome, Outcome::held);
  EXPECT_FALSE(name_is_free(dos::drive_lock_name(dir.path())));
  // With no directory named for the drive, the claim still reports held.
  test_support::ScopedEnv unnamed("DSPAN_DRIVE_R", std::nullopt);
  EXPECT_EQ(dos::claim_drive('R').outcome, Outcome::held);
}

}  // namespace
