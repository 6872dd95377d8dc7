#include "dos/disk/fault_injecting_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "dos/host/disk_interface.h"
#include "pty/temp_tree.h"

namespace {

using disk_test::Call;

/// Writes `bytes` through the interface in use; the errno of a failure, or 0.
int write_through(int fd, std::string_view bytes) {
  return dos::disk_interface().write(fd, bytes.data(), bytes.size()) ==
                 static_cast<ssize_t>(bytes.size())
             ? 0
             : errno;
}

TEST(FaultInjectingDisk, FailsOnlyTheChosenCallOnTheChosenPath) {
  pty::TempDir dir;
  disk_test::FaultInjectingDisk faults;
  faults.fail(Call::write, 2, ENOSPC, "TWO.TXT");
  faults.fail(Call::close, 1, EIO, "ONE.TXT");
  dos::DiskInterface& disk = dos::disk_interface();
  ASSERT_EQ(&disk, &faults);

  const int one = disk.open(dir / "ONE.TXT", O_WRONLY | O_CREAT, 0644);
  const int two = disk.open(dir / "TWO.TXT", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(one, 0);
  ASSERT_GE(two, 0);
  EXPECT_EQ(write_through(one, "a"), 0);
  EXPECT_EQ(write_through(two, "b"), 0);
  EXPECT_EQ(write_through(one, "c"), 0);
  EXPECT_EQ(write_through(two, "d"), ENOSPC);
  EXPECT_EQ(write_through(two, "e"), 0);
  EXPECT_EQ(disk.close(one), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(disk.close(two), 0);

  EXPECT_EQ(faults.faults_given(), 2);
  EXPECT_EQ(faults.count(Call::write, "TWO.TXT"), 3);
  EXPECT_EQ(faults.count(Call::write), 5);
  EXPECT_EQ(faults.count(Call::close), 2);
  EXPECT_EQ(pty::read_file(dir / "ONE.TXT"), "ac");
  EXPECT_EQ(pty::read_file(dir / "TWO.TXT"), "be");
}

TEST(FaultInjectingDisk, GivesTheRealInterfaceBackAtItsEnd) {
  dos::DiskInterface* const before = &dos::disk_interface();
  {
    disk_test::FaultInjectingDisk faults;
    EXPECT_EQ(&dos::disk_interface(), &faults);
  }
  EXPECT_EQ(&dos::disk_interface(), before);
}

}  // namespace
