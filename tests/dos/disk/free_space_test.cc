#include "dos/disk/free_space.h"
#include "dos/disk/files.h"
#include "dos/disk/media.h"
#include "dos/disk/media_settings.h"
#include "dos/disk/output_file.h"
#include "dos/disk/target.h"
#include "dos/memory.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

/// The free bytes the logic computes from the three counts.
std::uint64_t product(const dos::FreeSpace& space) {
  return std::uint64_t{space.available_clusters} * space.sectors_per_cluster *
         space.bytes_per_sector;
}

std::span<const std::byte> bytes_of(const std::string& text) {
  return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

struct CountsCase {
  std::uint64_t free_bytes;
  std::uint16_t clusters;
  std::uint16_t sectors;
};

TEST(FreeSpaceCounts, UseTheFewestSectorsPerClusterThatFit) {
  const CountsCase cases[] = {
      {0, 0, 1},
      {511, 0, 1},
      {1000, 1, 1},
      {40000ull * 512, 40000, 1},  // above 32767: an unsigned count
      {65535ull * 512, 65535, 1},
      {65536ull * 512, 32768, 2},
      {65535ull * 512 * 64, 65535, 64},
      {65536ull * 512 * 64, 65535, 64},  // capped at 2,147,450,880 bytes
      {10ull << 30, 65535, 64},
  };
  for (const CountsCase& c : cases) {
    const dos::FreeSpace space = dos::free_space_counts(c.free_bytes);
    EXPECT_EQ(space.available_clusters, c.clusters) << c.free_bytes;
    EXPECT_EQ(space.sectors_per_cluster, c.sectors) << c.free_bytes;
    EXPECT_EQ(space.bytes_per_sector, 512) << c.free_bytes;
  }
  EXPECT_EQ(product(dos::free_space_counts(10ull << 30)), 2147450880u);
}

TEST(FreeSpaceCounts, ProductIsTheFreeSpaceRoundedDownToAWholeCluster) {
  for (std::uint64_t free_bytes = 1; free_bytes < (4ull << 30); free_bytes = free_bytes * 3 + 7) {
    const dos::FreeSpace space = dos::free_space_counts(free_bytes);
    const std::uint64_t cluster = 512ull * space.sectors_per_cluster;
    const std::uint64_t expected =
        std::min<std::uint64_t>(free_bytes / cluster * cluster, 2147450880u);
    EXPECT_EQ(product(space), expected) << free_bytes;
  }
}

TEST(DiskFreeSpace, AMissingDriveReports65535SectorsPerCluster) {
  test_support::ScopedEnv unset("DSPAN_DRIVE_M", std::nullopt);
  for (const int drive : {0, -1, 27, 13}) {
    const dos::FreeSpace space = dos::disk_free_space(drive);
    EXPECT_EQ(space.sectors_per_cluster, 65535) << drive;
    EXPECT_EQ(space.available_clusters, 0) << drive;
    EXPECT_EQ(space.bytes_per_sector, 0) << drive;
  }
}

TEST(MediumSize, ReadsDigitsWithAPowerOf1024Suffix) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> size;
  };
  const Case cases[] = {
      {"1440", 1440},
      {"100K", 102400},
      {"100k", 102400},
      {"2M", 2u << 20},
      {"1g", 1ull << 30},
      {"0", 0},
      {"", std::nullopt},
      {"K", std::nullopt},
      {"12KB", std::nullopt},
      {"-5", std::nullopt},
      {"1.5M", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"17179869184G", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::parse_medium_size(c.text), c.size) << c.text;
  }
}

constexpr int drive_s = 'S' - 'A' + 1;

/// Drive S: a simulated medium on a temporary directory.
class SimulatedMedium : public ::testing::Test {
 protected:
  void SetUp() override { dos::forget_measured_media(); }
  void TearDown() override { dos::forget_measured_media(); }

  std::uint64_t free_bytes() const { return product(dos::disk_free_space(drive_s)); }

  pty::TempDir dir_;
  test_support::ScopedEnv drive_{"DSPAN_DRIVE_S", dir_.path()};
};

TEST_F(SimulatedMedium, FilesTakeWholeClustersOfTheCapacity) {
  test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", "100K");
  pty::write_file(dir_ / "one.bin", "1");                         // 512
  pty::write_sized_file(dir_ / "six.bin", 600);                   // 1024
  pty::write_sized_file(dir_ / "SUB/DEEP/exact.bin", 512);        // 512
  pty::write_file(dir_ / "empty.bin", "");                        // 0
  ASSERT_EQ(symlink("/etc/passwd", (dir_ / "link").c_str()), 0);  // takes no room
  EXPECT_EQ(free_bytes(), 102400u - 2048u);
}

TEST_F(SimulatedMedium, OwnWritesAndDeletesAreCountedWithoutANewWalk) {
  test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", "100K");
  pty::write_sized_file(dir_ / "old.bin", 600);
  ASSERT_EQ(free_bytes(), 102400u - 1024u);

  ASSERT_TRUE(dos::target_open("S:\\COPY.BIN"));
  EXPECT_EQ(dos::target_write(bytes_of(std::string(1000, 'c'))), 1000u);
  EXPECT_EQ(free_bytes(), 102400u - 1024u - 1024u);
  EXPECT_EQ(dos::target_write(bytes_of(std::string(24, 'c'))), 24u);  // still two clusters
  EXPECT_EQ(free_bytes(), 102400u - 1024u - 1024u);
  ASSERT_EQ(dos::target_close(1992, 8, 27, 9, 5), 0);

  ASSERT_EQ(dos::rename_file("S:\\COPY.BIN", "S:\\-COPY.BIN"), 0);
  EXPECT_EQ(free_bytes(), 102400u - 2048u);
  ASSERT_EQ(dos::delete_file("S:\\old.bin"), 0);
  EXPECT_EQ(free_bytes(), 102400u - 1024u);

  // A new copy of the name replaces the older one only when it is closed.
  ASSERT_TRUE(dos::target_open("S:\\-COPY.BIN"));
  EXPECT_EQ(free_bytes(), 102400u - 1024u);
  EXPECT_EQ(dos::target_write(bytes_of(std::string(600, 'n'))), 600u);
  EXPECT_EQ(free_bytes(), 102400u - 2048u);
  ASSERT_EQ(dos::target_close(0, 0, 0, 0, 0), 0);
  EXPECT_EQ(free_bytes(), 102400u - 1024u);
  ASSERT_EQ(dos::delete_file("S:\\-COPY.BIN"), 0);
  EXPECT_EQ(free_bytes(), 102400u);

  dos::OutputFile index;
  ASSERT_TRUE(index.open("S:\\DSPAN.$$$"));
  ASSERT_TRUE(index.write(std::string(513, 'i')));
  ASSERT_TRUE(index.close());
  EXPECT_EQ(free_bytes(), 102400u - 1024u);
}

TEST_F(SimulatedMedium, AChangedDiskIsMeasuredAgainAfterAKeyWait) {
  test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", "100K");
  ASSERT_EQ(free_bytes(), 102400u);
  pty::write_sized_file(dir_ / "inserted.bin", 5000);
  EXPECT_EQ(free_bytes(), 102400u);  // still the disk as measured
  dos::forget_measured_media();
  EXPECT_EQ(free_bytes(), 102400u - 5120u);
}

TEST_F(SimulatedMedium, AFullMediumReportsNothingFree) {
  test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", "1K");
  pty::write_sized_file(dir_ / "big.bin", 4000);
  const dos::FreeSpace space = dos::disk_free_space(drive_s);
  EXPECT_EQ(space.available_clusters, 0);
  EXPECT_EQ(space.sectors_per_cluster, 1);
  EXPECT_EQ(space.bytes_per_sector, 512);
}

TEST_F(SimulatedMedium, AWritePastTheCapacityIsShort) {
  test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", "4K");
  pty::write_file(dir_ / "small.bin", "x");  // one cluster of the eight
  ASSERT_TRUE(dos::target_open("S:\\COPY.BIN"));
  EXPECT_EQ(dos::target_write(bytes_of(std::string(3000, 'a'))), 3000u);
  EXPECT_EQ(dos::target_write(bytes_of(std::string(3000, 'b'))), 3584u - 3000u);
  EXPECT_EQ(dos::target_write(bytes_of(std::string(10, 'c'))), 0u);
  EXPECT_EQ(dos::target_close(0, 0, 0, 0, 0), 0);
  EXPECT_EQ(pty::read_file(dir_ / "COPY.BIN"), std::string(3000, 'a') + std::string(584, 'b'));
  EXPECT_EQ(free_bytes(), 0u);

  dos::OutputFile index;
  ASSERT_TRUE(index.open("S:\\DSPAN.$$$"));
  EXPECT_FALSE(index.write("no room for the index"));
}

TEST_F(SimulatedMedium, ACapacityNotAWholeClusterHoldsOnlyWholeClusters) {
  test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", "4000");
  EXPECT_EQ(free_bytes(), 3584u);
  ASSERT_TRUE(dos::target_open("S:\\COPY.BIN"));
  EXPECT_EQ(dos::target_write(bytes_of(std::string(4000, 'a'))), 3584u);
  EXPECT_EQ(dos::target_close(0, 0, 0, 0, 0), 0);
}

TEST_F(SimulatedMedium, WithoutASizeTheHostsFreeSpaceCounts) {
  test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", std::nullopt);
  struct statvfs info {};
  ASSERT_EQ(statvfs(dir_.path().c_str(), &info), 0);
  const std::uint64_t host = std::uint64_t{info.f_bavail} * info.f_frsize;
  EXPECT_EQ(dos::disk_free_space(drive_s).sectors_per_cluster,
            dos::free_space_counts(host).sectors_per_cluster);
  EXPECT_GT(free_bytes(), 0u);
}

/// Drive T on a small tmpfs of its own, when this process may mount one.
class SmallFilesystem : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::forget_measured_media();
    if (geteuid() != 0) {
      GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    if (mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=300k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    dos::forget_measured_media();
    if (mounted_) {
      umount2(dir_.path().c_str(), MNT_DETACH);
    }
  }

  std::uint64_t host_free() const {
    struct statvfs info {};
    EXPECT_EQ(statvfs(dir_.path().c_str(), &info), 0);
    return std::uint64_t{info.f_bavail} * info.f_frsize;
  }

  pty::TempDir dir_;
  bool mounted_ = false;
  test_support::ScopedEnv drive_{"DSPAN_DRIVE_T", dir_.path()};
  test_support::ScopedEnv no_size_{"DSPAN_DRIVE_T_SIZE", std::nullopt};
};

constexpr int drive_t = 'T' - 'A' + 1;

TEST_F(SmallFilesystem, ReportsTheFilesystemsFreeSpace) {
  const std::uint64_t before = host_free();
  ASSERT_LT(before, 400u * 1024);
  EXPECT_EQ(product(dos::disk_free_space(drive_t)), before / 512 * 512);
  pty::write_sized_file(dir_ / "file.bin", 100 * 1024);
  const std::uint64_t after = host_free();
  ASSERT_LT(after, before);
  EXPECT_EQ(product(dos::disk_free_space(drive_t)), after / 512 * 512);
}

TEST_F(SmallFilesystem, ASimulatedSizeNeverExceedsTheRealFreeSpace) {
  test_support::ScopedEnv size("DSPAN_DRIVE_T_SIZE", "100M");
  EXPECT_EQ(product(dos::disk_free_space(drive_t)), host_free() / 512 * 512);
}

TEST_F(SmallFilesystem, AWriteOnAFullFilesystemIsShort) {
  const std::string big(400 * 1024, 'z');
  ASSERT_TRUE(dos::target_open("T:\\BIG.BIN"));
  const std::size_t written = dos::target_write(bytes_of(big));
  EXPECT_LT(written, big.size());
  // A copy the disk took only part of never takes its name, and leaves nothing behind.
  EXPECT_EQ(dos::target_close(0, 0, 0, 0, 0), -1);
  EXPECT_EQ(pty::list_dir(dir_.path()), std::vector<std::string>{});
}

TEST(LargestFreeBlock, IsAFixedFigureInKilobytes) {
  EXPECT_EQ(dos::largest_free_block(), 74);
}

}  // namespace
