/*
 * Tests a disk double that stands in for the disk interface while it lives, counts calls by kind
 * and path, and fails a chosen one with a chosen errno. The first two tests use the interface
 * directly; the others reach it through the DOS services on a drive G set by an environment
 * variable. A fault has to be registered before the call it is meant for.
 */
#include "dos/disk/fault_injecting_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "dos/disk/dates.h"
#include "dos/disk/files.h"
#include "dos/disk/find.h"
#include "dos/disk/output_file.h"
#include "dos/disk/target.h"
#include "dos/host/disk_interface.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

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
  // The number counts calls on the named path only. The second write to TWO.TXT is "d", the fourth
  // write overall; "e" then goes through, so a fault is used up once given.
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
  // The refused write is counted too: three were asked of TWO.TXT and two reached it, hence "be"
  // below.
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

namespace services {

/// A DOS service through the double: whether it was refused as the fault should make it.
struct ServiceCase {
  const char* what;
  Call call;
  std::function<bool()> refused;
};

TEST(FaultInjectingDisk, FailsEveryKindOfCallTheServicesMake) {
  const ServiceCase cases[] = {
      {"a look at a file", Call::status,
       [] { return !dos::get_attributes("G:\\ONE.TXT").has_value(); }},
      {"a directory read", Call::read_directory,
       [] {
         // The status alone looks like a missing path; the host's reason is in the record.
         dos::FindRecord record;
         return dos::find_first("G:\\*.*", record) == dos::Status{dos::error::path_not_found} &&
                record.unreadable == std::strerror(EIO);
       }},
      {"a change of mode", Call::change_mode,
       [] { return !dos::set_attributes("G:\\ONE.TXT", dos::attribute::read_only).ok(); }},
      {"a sync", Call::sync,
       [] {
         // The open and the write succeed, and only the result of close tells that the sync
         // failed.
         dos::OutputFile index;
         return index.open("G:\\INDEX.TXT").ok() && index.write("line\r\n") &&
                !index.close().ok() && index.failure_reason() == std::strerror(EIO);
       }},
  };
  for (const ServiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Built afresh for each case, so that the first call of the kind is the one that fails and no
    // count carries over. Destruction runs in reverse: the double goes before the drive and its
    // directory.
    pty::TempDir root;
    pty::write_file(root / "ONE.TXT", "one");
    const test_support::ScopedEnv drive("DSPAN_DRIVE_G", root.path());
    disk_test::FaultInjectingDisk faults;
    faults.fail(c.call, 1, EIO);
    EXPECT_TRUE(c.refused());
    // Shows that the service really made this call, and was not refused for some other reason.
    EXPECT_EQ(faults.faults_given(), 1);
  }
}

TEST(FaultInjectingDisk, AStampThatFailsLeavesTheCopyWholeAndUnstamped) {
  pty::TempDir root;
  const test_support::ScopedEnv drive("DSPAN_DRIVE_G", root.path());
  disk_test::FaultInjectingDisk faults;
  faults.fail(Call::stamp, 1, EPERM);
  ASSERT_EQ(dos::target_open("G:\\COPY.TXT"), dos::Status{});
  const std::string bytes = "copy";
  ASSERT_EQ(dos::target_write(std::as_bytes(std::span(bytes))), bytes.size());
  // A failed stamp costs the copy its date but not its success.
  EXPECT_EQ(dos::target_close({1990, 6, 1, 12, 0}), dos::Status{});
  EXPECT_EQ(faults.faults_given(), 1);
  EXPECT_EQ(pty::read_file(root / "COPY.TXT"), "copy");
  const std::optional<dos::FindRecord> found = dos::find_entry("G:\\COPY.TXT");
  ASSERT_TRUE(found.has_value());
  EXPECT_NE(found->date, dos::pack_date(1990, 6, 1));
}

}  // namespace services
