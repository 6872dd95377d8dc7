/*
 * Checks how much room a drive reports in DOS terms and how that figure moves as files are
 * written, renamed and deleted. Pure tests cover the conversion from bytes to cluster counts and
 * the parsing of medium names; fixture tests map a drive letter to a temporary directory through
 * environment variables and go through the public calls. The free figure of a simulated medium is
 * remembered between calls and corrected by the program's own writes, so a test that changes the
 * directory behind its back calls dos::after_key_wait before it expects a new measure. The last
 * fixture mounts a real tmpfs, where the host's own limit applies.
 */
#include "dos/disk/free_space.h"
#include "dos/disk/files.h"
#include "dos/disk/find.h"
#include "dos/disk/key_wait.h"
#include "dos/disk/media_settings.h"
#include "dos/disk/output_file.h"
#include "dos/disk/target.h"
#include "dos/host/medium_walk.h"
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
  // Widening the first factor makes the whole product run in 64 bits, whatever narrower types the
  // counts have. A missing drive (0 x 65535 x 0) and a full disk both give 0 here, so tests that
  // must tell them apart look at the counts themselves.
  return std::uint64_t{space.available_clusters} * space.sectors_per_cluster *
         space.bytes_per_sector;
}

// The span does not own its bytes, so the string has to outlive it. A temporary passed in the same
// expression as the write lives until that write returns.
std::span<const std::byte> bytes_of(const std::string& text) {
  return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

struct CountsCase {
  std::uint64_t free_bytes;
  std::uint16_t clusters;
  std::uint16_t sectors;
};

// The cluster count has to fit in 16 bits, so the sectors per cluster grow only when it would not.
// 65535 x 512 bytes still fit with one sector; one sector more gives 32768 clusters of two. At 64
// sectors the count stops at 65535 instead of wrapping.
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
    // The sector size stays 512 even when nothing is free, which sets an empty result apart from
    // that of a missing drive.
    EXPECT_EQ(space.bytes_per_sector, 512) << c.free_bytes;
  }
  EXPECT_EQ(product(dos::free_space_counts(10ull << 30)), 2147450880u);
}

TEST(FreeSpaceCounts, ProductIsTheFreeSpaceRoundedDownToAWholeCluster) {
  // Roughly triples each time (1, 10, 37, 118, 361, 1090, ...), so the values cross many
  // magnitudes and rarely fall on a cluster boundary.
  for (std::uint64_t free_bytes = 1; free_bytes < (4ull << 30); free_bytes = free_bytes * 3 + 7) {
    const dos::FreeSpace space = dos::free_space_counts(free_bytes);
    // The cluster size is taken from the answer under test, so this checks only that the three
    // counts agree with the input. For 1090 bytes the cluster is 512, and 1090 / 512 * 512 gives
    // 1024.
    const std::uint64_t cluster = 512ull * space.sectors_per_cluster;
    const std::uint64_t expected =
        std::min<std::uint64_t>(free_bytes / cluster * cluster, 2147450880u);
    EXPECT_EQ(product(space), expected) << free_bytes;
  }
}

TEST(DiskFreeSpace, AMissingDriveReports65535SectorsPerCluster) {
  test_support::ScopedEnv unset("DSPAN_DRIVE_M", std::nullopt);
  // Drives count from 1 for A, so 0, -1 and 27 lie outside the alphabet, while 13 is M, a valid
  // letter with no directory set for it.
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
  // Zero is a valid size and differs from no size. The last two overflow 64 bits in different
  // places: the twenty nines while the digits are read, and 17179869184G only through its suffix,
  // as 2^34 x 2^30 is 2^64.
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
    // A plain size has to come through the medium parser unchanged, and text refused as a size
    // must not pass there as something else.
    const std::optional<dos::MediumFormat> medium = dos::parse_medium(c.text);
    EXPECT_EQ(medium ? std::optional(medium->capacity) : std::nullopt, c.size) << c.text;
  }
}

// Gives 19, by the numbering from A = 1 that disk_free_space takes.
constexpr int drive_s = 'S' - 'A' + 1;

/// Drive S: a simulated medium on a temporary directory.
class SimulatedMedium : public ::testing::Test {
 protected:
  // The remembered measure outlives a test, and the next one uses the same letter for another
  // directory. Dropping it before and after keeps figures from leaking between tests.
  void SetUp() override { dos::after_key_wait(); }
  void TearDown() override { dos::after_key_wait(); }

  std::uint64_t free_bytes() const { return product(dos::disk_free_space(drive_s)); }

  // Has to be declared before drive_, whose initialiser reads its path. Destruction runs in
  // reverse, so the variable goes before the directory does.
  pty::TempDir dir_;
  test_support::ScopedEnv drive_{"DSPAN_DRIVE_S", dir_.path()};
};

// Each file is rounded up to 512-byte clusters on its own: 512 + 1024 + 512 + 0 = 2048, leaving
// 100352. The nested file shows that subdirectories are walked, and that SUB and DEEP cost nothing
// themselves when the medium is a plain size.
TEST_F(SimulatedMedium, FilesTakeWholeClustersOfTheCapacity) {
  test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", "100K");
  pty::write_file(dir_ / "one.bin", "1");                         // 512
  pty::write_sized_file(dir_ / "six.bin", 600);                   // 1024
  pty::write_sized_file(dir_ / "SUB/DEEP/exact.bin", 512);        // 512
  pty::write_file(dir_ / "empty.bin", "");                        // 0
  ASSERT_EQ(symlink("/etc/passwd", (dir_ / "link").c_str()), 0);  // takes no room
  EXPECT_EQ(free_bytes(), 102400u - 2048u);
}

// No key wait happens in this test, so each figure after the first comes from the bookkeeping of
// the program's own calls. Old.bin takes two clusters, and COPY.BIN two more as soon as its bytes
// are written, before it is closed.
TEST_F(SimulatedMedium, OwnWritesAndDeletesAreCountedWithoutANewWalk) {
  test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", "100K");
  pty::write_sized_file(dir_ / "old.bin", 600);
  ASSERT_EQ(free_bytes(), 102400u - 1024u);

  ASSERT_TRUE(dos::target_open("S:\\COPY.BIN").ok());
  EXPECT_EQ(dos::target_write(bytes_of(std::string(1000, 'c'))), 1000u);
  EXPECT_EQ(free_bytes(), 102400u - 1024u - 1024u);
  // 1000 + 24 = 1024 bytes fill the two clusters exactly. Rounding each write separately would
  // wrongly charge a third.
  EXPECT_EQ(dos::target_write(bytes_of(std::string(24, 'c'))), 24u);  // still two clusters
  EXPECT_EQ(free_bytes(), 102400u - 1024u - 1024u);
  ASSERT_EQ(dos::target_close({1992, 8, 27, 9, 5}), 0);

  ASSERT_EQ(dos::rename_file("S:\\COPY.BIN", "S:\\-COPY.BIN"), 0);
  EXPECT_EQ(free_bytes(), 102400u - 2048u);
  ASSERT_EQ(dos::delete_file("S:\\old.bin"), 0);
  EXPECT_EQ(free_bytes(), 102400u - 1024u);

  // A new copy of the name replaces the older one only when it is closed.
  ASSERT_TRUE(dos::target_open("S:\\-COPY.BIN").ok());
  // Opening costs nothing yet, and the older file of that name still counts.
  EXPECT_EQ(free_bytes(), 102400u - 1024u);
  EXPECT_EQ(dos::target_write(bytes_of(std::string(600, 'n'))), 600u);
  // Old and new copy are on the disk together here, two clusters each, so replacing a file needs
  // room for both until the close drops the old one.
  EXPECT_EQ(free_bytes(), 102400u - 2048u);
  ASSERT_EQ(dos::target_close({0, 0, 0, 0, 0}), 0);
  EXPECT_EQ(free_bytes(), 102400u - 1024u);
  ASSERT_EQ(dos::delete_file("S:\\-COPY.BIN"), 0);
  EXPECT_EQ(free_bytes(), 102400u);

  // The index goes through another writer than the copy target but has to reach the same
  // bookkeeping: 513 bytes take two clusters.
  dos::OutputFile index;
  ASSERT_TRUE(index.open("S:\\DSPAN.$$$").ok());
  ASSERT_TRUE(index.write(std::string(513, 'i')));
  ASSERT_TRUE(index.close().ok());
  EXPECT_EQ(free_bytes(), 102400u - 1024u);
}

// A file put in by other means stays unnoticed until a key wait, the moment when the user may have
// changed disks. Then its 5000 bytes count as ten clusters, 5120 bytes.
TEST_F(SimulatedMedium, AChangedDiskIsMeasuredAgainAfterAKeyWait) {
  test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", "100K");
  ASSERT_EQ(free_bytes(), 102400u);
  pty::write_sized_file(dir_ / "inserted.bin", 5000);
  EXPECT_EQ(free_bytes(), 102400u);  // still the disk as measured
  dos::after_key_wait();
  EXPECT_EQ(free_bytes(), 102400u - 5120u);
}

// The file needs 4096 bytes of a medium that holds 1024. The unsigned difference has to stop at
// zero, as a wrapped one would report a huge free space.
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
  // Leaves seven clusters, 3584 bytes, for the copy: the first write takes 3000, the second only
  // the 584 left, the third nothing.
  pty::write_file(dir_ / "small.bin", "x");  // one cluster of the eight
  ASSERT_TRUE(dos::target_open("S:\\COPY.BIN").ok());
  EXPECT_EQ(dos::target_write(bytes_of(std::string(3000, 'a'))), 3000u);
  EXPECT_EQ(dos::target_write(bytes_of(std::string(3000, 'b'))), 3584u - 3000u);
  EXPECT_EQ(dos::target_write(bytes_of(std::string(10, 'c'))), 0u);
  // Running into the simulated capacity shows only in the write counts: the close succeeds and the
  // shortened file takes its name. The caller has to compare the counts.
  EXPECT_EQ(dos::target_close({0, 0, 0, 0, 0}), 0);
  EXPECT_EQ(pty::read_file(dir_ / "COPY.BIN"), std::string(3000, 'a') + std::string(584, 'b'));
  EXPECT_EQ(free_bytes(), 0u);

  dos::OutputFile index;
  ASSERT_TRUE(index.open("S:\\DSPAN.$$$").ok());
  // Opening needs no cluster, so it succeeds on a full medium, and the first write is where the
  // lack of room shows.
  EXPECT_FALSE(index.write("no room for the index"));
}

// 4000 / 512 gives seven whole clusters, 3584 bytes. The 416 bytes beyond them are neither
// reported nor written to.
TEST_F(SimulatedMedium, ACapacityNotAWholeClusterHoldsOnlyWholeClusters) {
  test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", "4000");
  EXPECT_EQ(free_bytes(), 3584u);
  ASSERT_TRUE(dos::target_open("S:\\COPY.BIN").ok());
  EXPECT_EQ(dos::target_write(bytes_of(std::string(4000, 'a'))), 3584u);
  EXPECT_EQ(dos::target_close({0, 0, 0, 0, 0}), 0);
}

TEST_F(SimulatedMedium, WithoutASizeTheHostsFreeSpaceCounts) {
  test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", std::nullopt);
  // The struct keyword is needed because a function has the same name. The free blocks are counted
  // in units of f_frsize, hence the product below.
  struct statvfs info {};
  ASSERT_EQ(statvfs(dir_.path().c_str(), &info), 0);
  const std::uint64_t host = std::uint64_t{info.f_bavail} * info.f_frsize;
  // The host's free space can move between the two readings, so the sectors per cluster are
  // compared and not the exact bytes.
  EXPECT_EQ(dos::disk_free_space(drive_s).sectors_per_cluster,
            dos::free_space_counts(host).sectors_per_cluster);
  EXPECT_GT(free_bytes(), 0u);
}

TEST(MediumFormats, FloppiesAreFreshlyFormattedDisksOfTheirKind) {
  struct Case {
    const char* name;
    std::uint64_t free_bytes;
    std::uint64_t cluster;
    std::uint64_t root_entries;
  };
  // As mkfs.fat -C makes each kind and mdir and minfo read it.
  const Case cases[] = {
      {"fd360", 362496, 1024, 112},  {"fd720", 730112, 1024, 112},   {"fd1200", 1213952, 512, 224},
      {"fd1440", 1457664, 512, 224}, {"fd2880", 2931712, 1024, 224},
  };
  for (const Case& c : cases) {
    const std::optional<dos::MediumFormat> format = dos::parse_medium(c.name);
    ASSERT_TRUE(format) << c.name;
    EXPECT_EQ(format->capacity, c.free_bytes) << c.name;
    EXPECT_EQ(format->cluster, c.cluster) << c.name;
    EXPECT_EQ(format->root_entries, c.root_entries) << c.name;
    EXPECT_TRUE(format->directories_take_room) << c.name;
  }
  // A plain size is raw room: 1440K is 16,896 bytes more than fd1440 offers, the 33 sectors a
  // formatted floppy spends on its boot sector, two FATs and root directory. Zero root entries
  // means no limit on files, and directories are free.
  const std::optional<dos::MediumFormat> sized = dos::parse_medium("1440K");
  ASSERT_TRUE(sized);
  EXPECT_EQ(sized->capacity, 1474560u);
  EXPECT_EQ(sized->cluster, 512u);
  EXPECT_EQ(sized->root_entries, 0u);
  EXPECT_FALSE(sized->directories_take_room);
  // Names have to match exactly: capitals, a trailing blank, a cut name and a size suffix are each
  // refused.
  for (const char* not_a_medium : {"FD1440", "fd1440 ", "fd", "fd144", "fd1440K", ""})
    EXPECT_FALSE(dos::parse_medium(not_a_medium)) << not_a_medium;
}

TEST(MediumFormats, ANameTakesOneEntryOrMoreForALongName) {
  struct Case {
    const char* name;
    std::uint64_t entries;
  };
  // A name that fits 8.3 in a single case takes one entry. Mixed case, a blank, a second dot or an
  // overlong part needs long-name entries of 13 characters each beside the short one: the 17
  // characters of longfilename.text need two, so three in total.
  const Case cases[] = {
      {"README.TXT", 1}, {"readme.txt", 1},   {"README", 1},      {"A.B", 1},
      {"-COPY.BIN", 1},  {"ReadMe.txt", 2},   {"README.text", 2}, {"NINECHARS.TXT", 2},
      {"a b.txt", 2},    {"two.dots.txt", 2}, {"DSPAN.$$$", 1},   {"longfilename.text", 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dos::entries_for_name(c.name), c.entries) << c.name;
}

TEST_F(SimulatedMedium, AFloppyReportsItsOwnClustersToTheFreeSpaceQuery) {
  struct Case {
    const char* name;
    std::uint16_t clusters;
    std::uint16_t sectors;
  };
  // Clusters times cluster size gives the capacity: 354 x 1024 = 362496 for fd360. The
  // fewest-sectors rule would give one sector for fd2880 too, but the floppy's own cluster of two
  // is reported.
  const Case cases[] = {{"fd360", 354, 2},
                        {"fd720", 713, 2},
                        {"fd1200", 2371, 1},
                        {"fd1440", 2847, 1},
                        {"fd2880", 2863, 2}};
  for (const Case& c : cases) {
    test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", c.name);
    // Each format starts from a new measure, not from the one made for the format before.
    dos::after_key_wait();
    const dos::FreeSpace space = dos::disk_free_space(drive_s);
    EXPECT_EQ(space.available_clusters, c.clusters) << c.name;
    EXPECT_EQ(space.sectors_per_cluster, c.sectors) << c.name;
    EXPECT_EQ(space.bytes_per_sector, 512) << c.name;
  }
}

/// Creates `name` on drive S as the copier does, with `size` bytes.
void copy_onto_s(std::string_view name, std::size_t size) {
  // ASSERT macros return from this helper only, so after a failure here the calling test still
  // runs on.
  ASSERT_TRUE(dos::target_open(std::string("S:\\") + std::string(name)).ok()) << name;
  ASSERT_EQ(dos::target_write(bytes_of(std::string(size, 'x'))), size);
  ASSERT_EQ(dos::target_close({1992, 8, 27, 9, 5}), 0);
}

TEST_F(SimulatedMedium, ASubdirectoryTakesTheClustersItsEntriesFill) {
  test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", "fd1440");
  // The figures mdir gives for the same steps on a fresh 1.44 MB image: SAVE takes a cluster,
  // its 14 files fill it with "." and "..", and the 15th needs a second.
  ASSERT_EQ(mkdir((dir_ / "SAVE").c_str(), 0755), 0);
  // A cluster holds 512 / 32 = 16 directory entries. The empty directory already costs one
  // cluster: 1457664 - 512.
  ASSERT_EQ(free_bytes(), 1457152u);
  for (int i = 1; i <= 14; ++i)
    copy_onto_s("SAVE\\F" + std::to_string(i) + ".TXT", 3);
  EXPECT_EQ(free_bytes(), 1449984u);
  copy_onto_s("SAVE\\F15.TXT", 3);
  // The 15th file costs 1024 bytes, one cluster for its data and one for the directory's 17th
  // entry.
  EXPECT_EQ(free_bytes(), 1448960u);
  // A deleted entry leaves its directory as large as it grew; a new file takes its place.
  ASSERT_EQ(dos::delete_file("S:\\SAVE\\F15.TXT"), 0);
  // Only the data cluster comes back, 512 of the 1024 bytes.
  EXPECT_EQ(free_bytes(), 1449472u);
  copy_onto_s("SAVE\\G15.TXT", 3);
  EXPECT_EQ(free_bytes(), 1448960u);
  // Measured afresh, the walk finds the same.
  dos::after_key_wait();
  // Fifteen files and the two dot entries make 17, so a count by entries also needs two directory
  // clusters: 17 clusters in all, 8704 bytes below the capacity.
  EXPECT_EQ(free_bytes(), 1448960u);
}

TEST_F(SimulatedMedium, AFullRootDirectoryTakesNoNewFile) {
  test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", "fd720");
  pty::write_file(dir_ / "longfilename.text", "x");  // three entries of the 112
  // Short names take one entry each, so 109 files and the three entries above fill the root's 112
  // while most clusters are still free.
  for (int i = 1; i <= 109; ++i)
    copy_onto_s("F" + std::to_string(i) + ".TXT", 1);
  EXPECT_EQ(dos::target_open("S:\\ONE.MOR"), dos::error::no_directory_entry);
  dos::OutputFile index;
  EXPECT_EQ(index.open("S:\\DSPAN.$$$"), dos::error::no_directory_entry);
  EXPECT_FALSE(pty::file_exists(dir_ / "ONE.MOR"));
  // A file already there is emptied and written again without a new entry.
  copy_onto_s("F1.TXT", 2000);
  // Space is left: a cluster for each of the 110 files, one more for the larger F1.TXT.
  EXPECT_EQ(free_bytes(), 730112u - 111u * 1024u);
  // A renamed file keeps its one entry; a deleted one frees it.
  ASSERT_EQ(dos::rename_file("S:\\F2.TXT", "S:\\-F2.TXT"), 0);
  EXPECT_FALSE(dos::target_open("S:\\ONE.MOR").ok());
  ASSERT_EQ(dos::delete_file("S:\\F3.TXT"), 0);
  copy_onto_s("ONE.MOR", 1);
  dos::after_key_wait();
  // The new walk counts the entries again and finds the root full: 108 short names, ONE.MOR and
  // the three of the long name.
  EXPECT_FALSE(dos::target_open("S:\\TWO.MOR").ok());
}

TEST_F(SimulatedMedium, AFileOfTheUnfinishedNameHoldingTheLastRootEntriesStaysAndIsCounted) {
  test_support::ScopedEnv size("DSPAN_DRIVE_S_SIZE", "fd720");
  for (int i = 1; i <= 109; ++i)
    copy_onto_s("F" + std::to_string(i) + ".TXT", 1);
  // A file of the unfinished name, found on the disk put in: its long name takes the last
  // three of the 112 entries. It may be anyone's, so it is never removed to make room.
  pty::write_file(dir_ / std::string(dos::unfinished_file_name), "half");
  // The file was put there without the program's calls, so its entries count only after a new
  // measure.
  dos::after_key_wait();
  EXPECT_EQ(dos::target_open("S:\\ONE.MOR"), dos::error::no_directory_entry);
  EXPECT_EQ(pty::read_file(dir_ / std::string(dos::unfinished_file_name)), "half");
  EXPECT_FALSE(pty::file_exists(dir_ / "ONE.MOR"));
}

/// Drive T on a small tmpfs of its own, when this process may mount one.
class SmallFilesystem : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::after_key_wait();
    // A skip in SetUp keeps the test body from running, but TearDown is still called, which is why
    // it checks mounted_.
    if (geteuid() != 0) {
      GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    if (mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=300k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    dos::after_key_wait();
    if (mounted_) {
      // Detaching works even while a file on the mount is still open. It has to come before the
      // fixture's destructor removes the directory underneath.
      umount2(dir_.path().c_str(), MNT_DETACH);
    }
  }

  std::uint64_t host_free() const {
    struct statvfs info {};
    // EXPECT and not ASSERT, because ASSERT macros can only be used in functions that return void.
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
  // Shows that the small tmpfs is really what the path leads to, before its figures are relied on.
  ASSERT_LT(before, 400u * 1024);
  EXPECT_EQ(product(dos::disk_free_space(drive_t)), before / 512 * 512);
  pty::write_sized_file(dir_ / "file.bin", 100 * 1024);
  const std::uint64_t after = host_free();
  ASSERT_LT(after, before);
  // No key wait is needed here: without a simulated size the answer follows the host at once.
  EXPECT_EQ(product(dos::disk_free_space(drive_t)), after / 512 * 512);
}

// The smaller of the two limits counts: 100M is set, but the tmpfs holds only 300 KB.
TEST_F(SmallFilesystem, ASimulatedSizeNeverExceedsTheRealFreeSpace) {
  test_support::ScopedEnv size("DSPAN_DRIVE_T_SIZE", "100M");
  EXPECT_EQ(product(dos::disk_free_space(drive_t)), host_free() / 512 * 512);
}

// Unlike a full simulated medium, a real shortage also makes the close fail, so the partial file
// is dropped.
TEST_F(SmallFilesystem, AWriteOnAFullFilesystemIsShort) {
  const std::string big(400 * 1024, 'z');
  ASSERT_TRUE(dos::target_open("T:\\BIG.BIN").ok());
  const std::size_t written = dos::target_write(bytes_of(big));
  EXPECT_LT(written, big.size());
  // A copy the disk took only part of never takes its name, and leaves nothing behind.
  EXPECT_FALSE(dos::target_close({0, 0, 0, 0, 0}).ok());
  EXPECT_EQ(pty::list_dir(dir_.path()), std::vector<std::string>{});
}

}  // namespace
