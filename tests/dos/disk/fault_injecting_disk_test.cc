#include "dos/disk/fault_injecting_disk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "dos/disk/output_file.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

using disk_test::Call;

TEST(FaultInjectingDisk, FailsOnlyTheChosenCallOnTheChosenPath) {
  pty::TempDir dir;
  pty::write_file(dir / "disk/.keep", "");
  const test_support::ScopedEnv drive("DSPAN_DRIVE_A", dir / "disk");
  disk_test::FaultInjectingDisk faults;
  faults.fail(Call::write, 2, ENOSPC, "TWO.TXT");

  dos::OutputFile one;
  ASSERT_TRUE(one.open("A:\\ONE.TXT"));
  dos::OutputFile two;
  ASSERT_TRUE(two.open("A:\\TWO.TXT"));
  EXPECT_TRUE(one.write("a"));
  EXPECT_TRUE(two.write("b"));
  EXPECT_TRUE(one.write("c"));
  EXPECT_FALSE(two.write("d"));
  EXPECT_TRUE(two.write("e"));
  EXPECT_TRUE(one.close());
  EXPECT_TRUE(two.close());

  EXPECT_EQ(faults.faults_given(), 1);
  EXPECT_EQ(faults.count(Call::write, "TWO.TXT"), 3);
  EXPECT_EQ(faults.count(Call::write), 5);
  EXPECT_EQ(faults.count(Call::close, "ONE.TXT"), 1);
  EXPECT_EQ(pty::read_file(dir / "disk/ONE.TXT"), "ac");
  EXPECT_EQ(pty::read_file(dir / "disk/TWO.TXT"), "be");
}

}  // namespace
