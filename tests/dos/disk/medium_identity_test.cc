/*
 * Checks how a drive number and its DSPAN_DRIVE_ variable turn into a medium identity made of a
 * device, a filesystem id, a root inode and, for a FAT volume, a serial. Each test points drive Q
 * at a directory, asks for the identity and compares it with what stat() or a second medium gives.
 * Swapping a disk is played by re-pointing a link or by mounting a new filesystem at the same
 * path. Tests that need a real mount skip themselves where the mount cannot be made.
 */
#include "dos/disk/medium_identity.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

// Drives count from A as 1, so Q, the 17th letter, is 17 and the valid range ends at 26.
constexpr int drive_q = 17;

// The return value is built before `drive` is destroyed, so the lookup still sees the variable set
// to `root`.
std::optional<dos::MediumIdentity> medium_of(const std::string& root) {
  test_support::ScopedEnv drive("DSPAN_DRIVE_Q", root);
  return dos::medium_in_drive(drive_q);
}

TEST(MediumInDrive, NoDriveIsNoMedium) {
  pty::TempDir dir;
  pty::write_file(dir / "plain", "x");
  // A variable that is set is not enough: a path that does not exist and one that names a plain
  // file give no medium either.
  for (const std::optional<std::string>& value :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>(dir / "missing"), std::optional<std::string>(dir / "plain")}) {
    test_support::ScopedEnv drive("DSPAN_DRIVE_Q", value);
    EXPECT_EQ(dos::medium_in_drive(drive_q), std::nullopt) << value.value_or("(unset)");
  }
  test_support::ScopedEnv drive("DSPAN_DRIVE_Q", dir.path());
  // Q is a good drive here, so these two fail only for lying just outside 1 to 26.
  EXPECT_EQ(dos::medium_in_drive(0), std::nullopt);
  EXPECT_EQ(dos::medium_in_drive(27), std::nullopt);
}

TEST(MediumInDrive, ALinkReadsAsTheDirectoryItPointsTo) {
  pty::TempDir dir;
  ASSERT_EQ(::mkdir((dir / "one").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "two").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((dir / "one").c_str(), (dir / "drive").c_str()), 0);
  const std::optional<dos::MediumIdentity> one = medium_of(dir / "one");
  const std::optional<dos::MediumIdentity> two = medium_of(dir / "two");
  ASSERT_TRUE(one && two);
  // The link has an inode of its own, so equality shows that the lookup follows it.
  EXPECT_EQ(medium_of(dir / "drive"), one);

  struct stat status {};
  ASSERT_EQ(::stat((dir / "one").c_str(), &status), 0);
  EXPECT_EQ(one->device, static_cast<std::uint64_t>(status.st_dev));
  EXPECT_EQ(one->root_inode, static_cast<std::uint64_t>(status.st_ino));
  // Re-pointing the link swaps the disk: the device and filesystem stay, the root does not.
  EXPECT_EQ(one->device, two->device);
  EXPECT_EQ(one->filesystem_id, two->filesystem_id);
  // Both directories exist at once on one filesystem, so their inodes must differ; nothing else
  // tells these two media apart.
  EXPECT_NE(one->root_inode, two->root_inode);
  EXPECT_EQ(one->volume_serial, std::nullopt);
}

/// A filesystem mounted on a directory for the length of a scope; why() says why not.
class Mount {
 public:
  Mount(const char* source, const std::string& at, const char* type, const char* options)
      : at_(at) {
    if (::mount(source, at.c_str(), type, 0, options) == 0)
      mounted_ = true;
    else
      why_ = std::string("cannot mount ") + type + " on " + at + ": " + std::strerror(errno);
  }
  // Only a mount that succeeded is undone. MNT_DETACH takes it out of the tree even while
  // something still uses it.
  ~Mount() {
    if (mounted_)
      ::umount2(at_.c_str(), MNT_DETACH);
  }
  // A copy would unmount the same directory a second time.
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  std::string at_;
  bool mounted_ = false;
  std::string why_;
};

TEST(MediumInDrive, TwoMountsAtOnePathDifferInTheirFilesystem) {
  pty::TempDir dir;
  std::optional<dos::MediumIdentity> first;
  {
    Mount mount("tmpfs", dir.path(), "tmpfs", "size=64k");
    // The skip returns from the test, and the destructor then has nothing to unmount.
    if (!mount.mounted())
      GTEST_SKIP() << mount.why();
    first = medium_of(dir.path());
  }
  Mount mount("tmpfs", dir.path(), "tmpfs", "size=64k");
  // The first mount worked, so a failure here is an error and no longer a reason to skip.
  ASSERT_TRUE(mount.mounted()) << mount.why();
  const std::optional<dos::MediumIdentity> second = medium_of(dir.path());
  ASSERT_TRUE(first && second);
  // Two tmpfs mounts may share a device number or a root inode, so the filesystem id has to carry
  // the difference.
  EXPECT_NE(first->filesystem_id, second->filesystem_id);
  EXPECT_NE(first, second);
}

TEST(MediumInDrive, AFatVolumeGivesItsSerial) {
  pty::TempDir dir;
  const std::string image = dir / "floppy.img";
  // -C creates the image with 1440 blocks of 1 KB, and -i takes the serial as hexadecimal digits.
  const std::string make = "mkfs.fat -C -i 1234ABCD " + image + " 1440 >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0)
    GTEST_SKIP() << "mkfs.fat could not make a floppy image";
  ASSERT_EQ(::mkdir((dir / "drive").c_str(), 0755), 0);
  const std::string mount_it = "mount -o loop " + image + " " + (dir / "drive") + " 2>/dev/null";
  if (std::system(mount_it.c_str()) != 0)
    GTEST_SKIP() << "cannot loop-mount a FAT image here (not root, no loop device or no vfat)";
  const std::optional<dos::MediumIdentity> floppy = medium_of(dir / "drive");
  ::umount2((dir / "drive").c_str(), MNT_DETACH);
  // Asserted after the unmount, because a failing ASSERT returns at once and would leave the image
  // mounted.
  ASSERT_TRUE(floppy);
  EXPECT_EQ(floppy->volume_serial, 0x1234ABCDu);
}

}  // namespace
