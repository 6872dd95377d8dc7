/*
 * Tests the simulated medium behind a mapped drive: which host paths it answers for, and how its
 * free space follows a copy that fails. The fixture maps drive S to a temporary directory through
 * the environment, and DSPAN_DRIVE_S_SIZE declares the medium. Mappings are kept between calls, so
 * after_key_wait() must run after a change to the environment before it is seen.
 */
#include "dos/host/simulated_disk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <span>
#include <string>

#include "dos/disk/fault_injecting_disk.h"
#include "dos/disk/free_space.h"
#include "dos/disk/key_wait.h"
#include "dos/disk/target.h"
#include "dos/host/drive_mapping.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

// Drives count from A as 1, so S is 19.
constexpr int drive_s = 'S' - 'A' + 1;

std::uint64_t free_bytes_on_s() {
  const dos::FreeSpace space = dos::disk_free_space(drive_s);
  return std::uint64_t{space.available_clusters} * space.sectors_per_cluster *
         space.bytes_per_sector;
}

std::span<const std::byte> bytes_of(const std::string& text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

/// Drive S on a temporary directory, its medium as each test declares it.
class DriveDisks : public ::testing::Test {
 protected:
  void SetUp() override { dos::after_key_wait(); }
  void TearDown() override { dos::after_key_wait(); }

  // Must stay above drive_, whose initialiser uses its path.
  pty::TempDir dir_;
  test_support::ScopedEnv drive_{"DSPAN_DRIVE_S", dir_.path()};
};

TEST_F(DriveDisks, ADeclaredMediumStandsBehindItsDriveAndAPlainFolderHasTheHostDisk) {
  {
    test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", "fd1440");
    dos::after_key_wait();
    ASSERT_TRUE(dos::drive_root('S'));
    const std::shared_ptr<dos::DiskInterface> disk = dos::disk_holding(dir_ / "SAVE/X.DAT");
    EXPECT_NE(dynamic_cast<dos::SimulatedDisk*>(disk.get()), nullptr);
    EXPECT_EQ(dos::disk_holding(dir_.path()), disk);
    // A path beside the root, though its name begins like it, is on no drive.
    EXPECT_EQ(dos::disk_holding(dir_.path() + "X/Y.DAT"), nullptr);
  }
  dos::after_key_wait();
  ASSERT_TRUE(dos::drive_root('S'));
  EXPECT_EQ(dos::disk_holding(dir_ / "SAVE/X.DAT"), nullptr);
}

TEST_F(DriveDisks, AFaultBeneathTheMediumLetsGoOfWhatTheCopyHeld) {
  test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", "fd1440");
  disk_test::FaultInjectingDisk faults;
  // Makes the first write under the drive's folder fail with a full host disk.
  faults.fail(disk_test::Call::write, 1, ENOSPC, dir_.path());
  const std::uint64_t empty = free_bytes_on_s();
  // An empty fd1440 has 2847 clusters of 512 bytes.
  ASSERT_EQ(empty, 1457664u);

  ASSERT_TRUE(dos::target_open("S:\\BIG.DAT").ok());
  const std::string piece(30720, 'x');
  ASSERT_EQ(dos::target_write(bytes_of(piece)), piece.size());
  // Still in the stream buffer, the piece is held on the medium all the same.
  EXPECT_EQ(free_bytes_on_s(), empty - piece.size());
  // The buffered piece reaches the disk only on closing, so the fault appears here and not in
  // target_write. The unfinished file must go and its 30720 bytes be given back.
  EXPECT_FALSE(dos::target_close({1992, 8, 27, 9, 5}).ok());

  EXPECT_EQ(faults.faults_given(), 1);
  EXPECT_EQ(faults.count(disk_test::Call::write, dir_.path()), 1);
  EXPECT_FALSE(pty::file_exists(dir_ / "BIG.DAT"));
  EXPECT_EQ(free_bytes_on_s(), empty);
}

}  // namespace
