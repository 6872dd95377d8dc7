/*
 * Checks the FAT volume code against independent tools: mkfs.fat makes the images, fsck.fat judges
 * them, and the mtools commands mcopy, mdir, mmd and mattrib write or read their contents. Data
 * crosses in both directions, so a mistake that the volume makes alike in writing and reading
 * still shows. A change is synced and its volume let go before a tool opens the image, save in the
 * test of a stopped write, which copies the image in mid-write. Other tests cover full disks,
 * damaged images, a store that refuses writes, and the floppy formatter, whose output is compared
 * with that of mkfs.fat.
 */
#include "dos/host/fat_volume.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos/host/byte_store.h"
#include "dos/host/fat_file_writer.h"
#include "dos/host/fat_format.h"
#include "dos/host/fat_test_image.h"
#include "dos/host/file_byte_store.h"
#include "pty/temp_tree.h"

namespace {

using dos::FatError;
using fat_test::run;
using fat_test::shell_quoted;

struct Format {
  std::string name;     // as the floppy formats are named
  std::string options;  // what mkfs.fat is given for it
  // The root directory of FAT12 and FAT16 has a fixed size, so this is also the number of plain
  // short-named files it can take.
  std::uint32_t root_entries;
};

// The order matters: EachFloppyFormatAsMkfsLaysItOut takes the first five as the floppies, so a
// new floppy belongs before fd2880's successor and its loop bound must grow with it.
const std::vector<Format> formats = {
    {"fd360", "360", 112},   {"fd720", "720", 112},   {"fd1200", "1200", 224},
    {"fd1440", "1440", 224}, {"fd2880", "2880", 224}, {"fat16", "-F 16 -s 2 8192", 512},
};

// The bytes follow from position and seed, so a test can rebuild the expected content instead of
// keeping it. Because k * 131 repeats every 256 bytes, the k / 509 term is what makes sectors
// differ: with seed 3, byte 0 is 21 and byte 512 is 22. A sector read from the wrong place
// therefore shows.
std::string content_of(std::size_t size, unsigned seed) {
  std::string content(size, '\0');
  for (std::size_t k = 0; k < size; ++k) {
    content[k] = static_cast<char>((k * 131 + seed * 7 + k / 509) & 0xFF);
  }
  return content;
}

// With -n fsck.fat only reports and leaves the image alone. Lost clusters make its status nonzero
// too, so this also catches a failed or replaced write that left clusters allocated.
void expect_clean(const std::string& image) {
  fat_test::CommandResult checked = run("fsck.fat -n " + shell_quoted(image));
  EXPECT_EQ(checked.status, 0) << checked.output;
}

// mcopy gives back exactly `content` for `name`, and mdir shows its size and minute.
void expect_tools_read(const std::string& image, const std::string& name,
                       const std::string& content, const std::string& minute) {
  // The final "-" sends the file to standard output, which becomes the result's output. Since
  // run() joins standard error to it, a warning from mcopy would also make the comparison fail.
  fat_test::CommandResult copied =
      run("mcopy -n -i " + shell_quoted(image) + " " + shell_quoted("::/" + name) + " -");
  EXPECT_EQ(copied.status, 0) << name << ": " << copied.output;
  // Compared inside EXPECT_TRUE so that a mismatch prints only the byte count, not the whole
  // binary content.
  EXPECT_TRUE(copied.output == content) << name << ": " << copied.output.size() << " bytes";
  fat_test::CommandResult listed =
      run("mdir -i " + shell_quoted(image) + " " + shell_quoted("::/" + name));
  // The spaces around the size keep 512 from being found inside a longer number such as 15120.
  EXPECT_NE(listed.output.find(" " + std::to_string(content.size()) + " "), std::string::npos)
      << listed.output;
  EXPECT_NE(listed.output.find(minute), std::string::npos) << listed.output;
}

struct NamedFile {
  std::string name;
  std::size_t size;
};

// The sizes sit on the edges of 512-byte sectors: 512 fills one, 513 needs a second, 0 needs none,
// and 20000 runs over 40. The names mix plain short names, names with one case per part, and names
// that need a long-name entry. Tests expect listings in this order, so the order of writing must
// follow it.
const std::vector<NamedFile> files = {
    {"README.TXT", 5},
    {"lower.txt", 1},
    {"Mixed.Txt", 512},
    {"foo.TXT", 1024},
    {"Long File Name.data", 513},
    {"a.b.c", 20000},
    {"EMPTY", 0},
    {"x~1", 3000},
    {"Longer file name.txt", 4000},
};

// 2024-03-05 13:19, as FAT packs it.
constexpr std::uint16_t test_date = ((2024 - 1980) << 9) | (3 << 5) | 5;
// The low five bits count two-second steps and stay zero. The result is 0x6A60, and the date packs
// to 0x5865, the same values that fat_test::write_file uses by default.
constexpr std::uint16_t test_time = (13 << 11) | (19 << 5);
const std::string test_minute = "2024-03-05  13:19";

// Writes each file twice, into the root and into SAVE, then lets the tools compare content, size,
// time and names. The seeds k and k + 50 give the two files of one name different bytes, so a
// mix-up between the directories is noticed.
TEST(FatVolume, WhatItWritesTheToolsReadBack) {
  pty::TempDir dir;
  for (const Format& format : formats) {
    SCOPED_TRACE(format.name);
    std::string image = dir / (format.name + ".img");
    fat_test::make_image(image, format.options);
    {
      std::unique_ptr<dos::FatVolume> volume = fat_test::mount(image);
      ASSERT_TRUE(volume);
      // Made before the files, so SAVE comes first in the listing expected below.
      ASSERT_EQ(volume->make_directory("SAVE", test_date, test_time), FatError::ok);
      for (std::size_t k = 0; k < files.size(); ++k) {
        ASSERT_EQ(fat_test::write_file(*volume, files[k].name, content_of(files[k].size, k),
                                       test_date, test_time),
                  FatError::ok)
            << files[k].name;
        // The directory was made as SAVE; the lower case and the backslash check that path lookup
        // ignores case and takes DOS separators as well as slashes.
        ASSERT_EQ(fat_test::write_file(*volume, "save\\" + files[k].name,
                                       content_of(files[k].size, k + 50), test_date, test_time),
                  FatError::ok);
      }
      // The tools open the image file on their own, so the changes have to be in it before the
      // volume goes out of scope.
      ASSERT_EQ(volume->sync(), FatError::ok);
    }
    expect_clean(image);
    for (std::size_t k = 0; k < files.size(); ++k) {
      expect_tools_read(image, files[k].name, content_of(files[k].size, k), test_minute);
      expect_tools_read(image, "SAVE/" + files[k].name, content_of(files[k].size, k + 50),
                        test_minute);
    }
    // Exactly the files written, under the names given (long names and case bits alike).
    fat_test::CommandResult bare = run("mdir -b -i " + shell_quoted(image) + " ::/");
    // mdir -b prints one full path per line, with a slash after a directory.
    std::string expected = "::/SAVE/\n";
    for (const NamedFile& file : files) {
      expected += "::/" + file.name + "\n";
    }
    EXPECT_EQ(bare.output, expected);
  }
}

// The opposite direction: mtools fills the root and a subdirectory, and the volume must list, look
// up and read what is there.
TEST(FatVolume, ReadsWhatTheToolsWrote) {
  pty::TempDir dir;
  for (const Format& format : formats) {
    SCOPED_TRACE(format.name);
    std::string image = dir / (format.name + ".img");
    fat_test::make_image(image, format.options);
    ASSERT_EQ(run("mmd -i " + shell_quoted(image) + " ::/Sub").status, 0);
    for (std::size_t k = 0; k < files.size(); ++k) {
      std::string host = dir / ("source" + std::to_string(k));
      pty::write_file(host, content_of(files[k].size, k));
      // Each host file goes to both directories under the same name and in the same order, which
      // the alias lookup at the end of this test relies on.
      for (std::string target : {"::/" + files[k].name, "::/Sub/" + files[k].name}) {
        fat_test::CommandResult copied = run("mcopy -i " + shell_quoted(image) + " " +
                                             shell_quoted(host) + " " + shell_quoted(target));
        ASSERT_EQ(copied.status, 0) << copied.output;
      }
    }
    std::unique_ptr<dos::FatVolume> volume = fat_test::mount(image);
    ASSERT_TRUE(volume);
    dos::FatResult<std::vector<dos::FatEntry>> root = volume->list("");
    ASSERT_TRUE(root.ok());
    std::vector<std::string> names;
    for (const dos::FatEntry& entry : root.value) {
      names.push_back(entry.name);
    }
    std::vector<std::string> expected = {"Sub"};
    for (const NamedFile& file : files) {
      expected.push_back(file.name);
    }
    // The comparison is of order as well as names: list() has to give the entries as they stand in
    // the directory, with Sub first because mmd ran before the copies.
    EXPECT_EQ(names, expected);
    for (std::size_t k = 0; k < files.size(); ++k) {
      for (std::string path : {files[k].name, "sub/" + files[k].name}) {
        dos::FatResult<std::string> read = fat_test::read_file(*volume, path);
        ASSERT_TRUE(read.ok()) << path;
        EXPECT_TRUE(read.value == content_of(files[k].size, k)) << path;
      }
      // Looked up as DOS looks up: in any case, by long name or by short alias.
      dos::FatResult<dos::FatEntry> found = volume->lookup("SUB\\" + files[k].name);
      ASSERT_TRUE(found.ok());
      EXPECT_EQ(found.value.entry.size, files[k].size);
      // The alias comes from the entry in SUB but has no directory part, so it is looked up in the
      // root. It exists there because both directories received the same files in the same order.
      EXPECT_TRUE(volume->lookup(found.value.short_name()).ok()) << found.value.short_name();
    }
  }
}

// Fills the root with one-byte files until a write is refused. Names such as F0 and F111 are
// upper-case short names that take one directory entry each, so the count of files equals the
// count of entries; longer names would use up several entries and break that sum.
TEST(FatVolume, RootDirectoryRunsOutOfEntries) {
  pty::TempDir dir;
  for (const Format& format : formats) {
    SCOPED_TRACE(format.name);
    std::string image = dir / (format.name + ".img");
    fat_test::make_image(image, format.options);
    std::unique_ptr<dos::FatVolume> volume = fat_test::mount(image);
    ASSERT_TRUE(volume);
    std::uint32_t made = 0;
    FatError last = FatError::ok;
    // The bound of 1000 lies above the largest root, 512 entries, and ends the loop if the volume
    // never reports a full directory.
    while (made < 1000 && last == FatError::ok) {
      last = fat_test::write_file(*volume, "F" + std::to_string(made), "x");
      // Only a successful write counts, so on fd1440 the files F0 to F223 give 224 and the refused
      // F224 is left out.
      made += last == FatError::ok ? 1 : 0;
    }
    EXPECT_EQ(last, FatError::no_directory_entry);
    EXPECT_EQ(made, format.root_entries);
    ASSERT_EQ(volume->sync(), FatError::ok);
    volume.reset();
    // The refused file must not have kept the cluster for its one byte, or fsck.fat would report
    // it as unused.
    expect_clean(image);
    fat_test::CommandResult listed = run("mdir -b -i " + shell_quoted(image) + " ::/");
    EXPECT_EQ(std::count(listed.output.begin(), listed.output.end(), '\n'),
              static_cast<long>(format.root_entries));
  }
}

// Sizes one file to take all the free clusters, then checks that nothing more fits. On fd1440 that
// is 2847 clusters of one 512-byte sector, 1457664 bytes. An off-by-one in the highest cluster
// number would show as an early disk_full or as a cluster left over.
TEST(FatVolume, AFileThatExactlyFillsTheDisk) {
  pty::TempDir dir;
  for (const Format& format : formats) {
    SCOPED_TRACE(format.name);
    std::string image = dir / (format.name + ".img");
    fat_test::make_image(image, format.options);
    // Declared outside the block because the tools compare against it after the volume is gone.
    std::string content;
    {
      std::unique_ptr<dos::FatVolume> volume = fat_test::mount(image);
      ASSERT_TRUE(volume);
      dos::FatSpace space = volume->space();
      EXPECT_EQ(space.total_clusters, volume->geometry().cluster_count);
      // The first factor is widened to size_t so that the whole product is computed in that type.
      content = content_of(
          std::size_t{space.free_clusters} * space.sectors_per_cluster * space.bytes_per_sector, 3);
      ASSERT_EQ(fat_test::write_file(*volume, "ALL.BIN", content), FatError::ok);
      EXPECT_EQ(volume->space().free_clusters, 0u);
      EXPECT_EQ(fat_test::write_file(*volume, "MORE.BIN", "x"), FatError::disk_full);
      EXPECT_EQ(fat_test::write_file(*volume, "ZERO.BIN", ""), FatError::ok);
      ASSERT_EQ(volume->sync(), FatError::ok);
    }
    expect_clean(image);
    expect_tools_read(image, "ALL.BIN", content, "");
    fat_test::CommandResult listed = run("mdir -i " + shell_quoted(image) + " ::/");
    // The leading space keeps a larger number that ends in 0 from matching.
    EXPECT_NE(listed.output.find(" 0 bytes free"), std::string::npos) << listed.output;
  }
}

// Unlike the root, a subdirectory grows by clusters. The 400 files exceed the 224 entries of this
// format's root, and the long names take two or three entries each, so SAVE comes to about 50
// clusters of 16 entries and its chain must be extended again and again.
TEST(FatVolume, ManyFilesInADirectory) {
  pty::TempDir dir;
  std::string image = dir / "many.img";
  fat_test::make_image(image, "1440");
  {
    std::unique_ptr<dos::FatVolume> volume = fat_test::mount(image);
    ASSERT_TRUE(volume);
    ASSERT_EQ(volume->make_directory("SAVE", test_date, test_time), FatError::ok);
    // The name differs only in case, which DOS takes as the same name.
    EXPECT_EQ(volume->make_directory("save", test_date, test_time), FatError::exists);
    for (int k = 0; k < 400; ++k) {
      std::string name =
          k % 2 == 0 ? "FILE" + std::to_string(k) : "a long name " + std::to_string(k);
      // The sizes run from 0 to 399 bytes, so FILE0 has no cluster at all while each other file
      // has one.
      ASSERT_EQ(fat_test::write_file(*volume, "SAVE/" + name, content_of(k, k)), FatError::ok);
    }
    ASSERT_EQ(volume->sync(), FatError::ok);
    dos::FatResult<std::vector<dos::FatEntry>> listed = volume->list("SAVE");
    ASSERT_TRUE(listed.ok());
    // The "." and ".." entries of the subdirectory are not among those listed.
    EXPECT_EQ(listed.value.size(), 400u);
  }
  expect_clean(image);
  fat_test::CommandResult listed = run("mdir -b -i " + shell_quoted(image) + " ::/SAVE");
  EXPECT_EQ(std::count(listed.output.begin(), listed.output.end(), '\n'), 400) << listed.output;
  expect_tools_read(image, "SAVE/a long name 399", content_of(399, 399), "");
}

// Runs one sequence of changes in which later steps depend on earlier ones, so the order must be
// kept. The refused operations matter as much as the others: the final listing shows that they
// changed nothing.
TEST(FatVolume, DeleteRenameAndStamp) {
  pty::TempDir dir;
  std::string image = dir / "change.img";
  fat_test::make_image(image, "720");
  {
    std::unique_ptr<dos::FatVolume> volume = fat_test::mount(image);
    ASSERT_TRUE(volume);
    ASSERT_EQ(volume->make_directory("Dest Dir", test_date, test_time), FatError::ok);
    for (std::string name : {"ONE.TXT", "TWO.TXT", "THREE.TXT", "Four file.txt", "FIVE"}) {
      ASSERT_EQ(fat_test::write_file(*volume, name, name + " content"), FatError::ok);
    }
    EXPECT_EQ(volume->remove_file("one.txt"), FatError::ok);
    EXPECT_EQ(volume->remove_file("one.txt"), FatError::not_found);
    EXPECT_EQ(volume->remove_file("four FILE.TXT"), FatError::ok);
    EXPECT_EQ(volume->remove_file("dest dir"), FatError::is_directory);
    // A rename does not replace an existing file. TWO.TXT must survive the refusal, as the next
    // line renames it.
    EXPECT_EQ(volume->rename("TWO.TXT", "THREE.TXT"), FatError::exists);
    EXPECT_EQ(volume->rename("TWO.TXT", "Second name.txt"), FatError::ok);
    // A rename into another directory moves the entry; the content is checked at its new place
    // below.
    EXPECT_EQ(volume->rename("three.txt", "Dest Dir/3.TXT"), FatError::ok);
    // The target is the file itself, so this must not fail with exists. It also changes the stored
    // name from FIVE to five, as the listing shows.
    EXPECT_EQ(volume->rename("five", "five"), FatError::ok);
    EXPECT_EQ(volume->rename("missing", "other"), FatError::not_found);
    EXPECT_EQ(volume->set_date_time("Second name.txt", test_date, test_time), FatError::ok);
    // From here on the file can be neither removed nor overwritten, so the steps that need it
    // writable come earlier.
    EXPECT_EQ(volume->set_attributes("five", dos::fat_attribute::read_only), FatError::ok);
    EXPECT_EQ(volume->remove_file("five"), FatError::access_denied);
    EXPECT_EQ(fat_test::write_file(*volume, "FIVE", "again"), FatError::access_denied);
    // 3.TXT was moved into this directory above.
    EXPECT_EQ(volume->remove_directory("Dest Dir"), FatError::not_empty);
    ASSERT_EQ(volume->sync(), FatError::ok);
  }
  expect_clean(image);
  expect_tools_read(image, "Second name.txt", "TWO.TXT content", test_minute);
  expect_tools_read(image, "Dest Dir/3.TXT", "THREE.TXT content", "");
  fat_test::CommandResult bare = run("mdir -b -i " + shell_quoted(image) + " ::/");
  // The order follows the directory's entries. "Second name.txt" has 15 characters and needs two
  // long-name entries and a short one in a row; the holes left by the removed and renamed files
  // ahead of five are too short, so it stands after five.
  EXPECT_EQ(bare.output, "::/Dest Dir/\n::/five\n::/Second name.txt\n");
  fat_test::CommandResult attributes = run("mattrib -i " + shell_quoted(image) + " ::/five");
  EXPECT_NE(attributes.output.find("R"), std::string::npos) << attributes.output;
}

// The 5000 bytes take 10 clusters of 512 and the replacement's 3000 take 6. If the old chain were
// kept, 16 clusters would be gone instead of 6.
TEST(FatVolume, ReplacingAFileFreesTheOldChain) {
  pty::TempDir dir;
  std::string image = dir / "replace.img";
  fat_test::make_image(image, "1440");
  std::unique_ptr<dos::FatVolume> volume = fat_test::mount(image);
  ASSERT_TRUE(volume);
  std::uint32_t empty = volume->space().free_clusters;
  ASSERT_EQ(fat_test::write_file(*volume, "Index.txt", content_of(5000, 1)), FatError::ok);
  ASSERT_EQ(fat_test::write_file(*volume, "INDEX.TXT", content_of(3000, 2)), FatError::ok);
  EXPECT_EQ(volume->space().free_clusters, empty - 6);
  ASSERT_EQ(volume->sync(), FatError::ok);
  volume.reset();
  expect_clean(image);
  // The name stays as the file first had it.
  expect_tools_read(image, "Index.txt", content_of(3000, 2), "");
}

// File data and its chain are written before the directory entry, so a stop in between costs only
// space and never leaves an entry that points at unfinished data. The test freezes that moment by
// copying the image, then recovers the space from the copy.
TEST(FatVolume, AWriteStoppedBeforeItsEntryLeavesOnlyLostClusters) {
  pty::TempDir dir;
  std::string written = dir / "written.img";
  std::string image = dir / "stopped.img";
  fat_test::make_image(written, "1440");
  {
    std::unique_ptr<dos::FatVolume> volume = fat_test::mount(written);
    ASSERT_TRUE(volume);
    ASSERT_EQ(fat_test::write_file(*volume, "KEPT.TXT", "kept"), FatError::ok);
    dos::FatResult<std::unique_ptr<dos::FatFileWriter>> writer = volume->create_file("HALF.BIN");
    ASSERT_TRUE(writer.ok());
    std::string content = content_of(10000, 4);
    ASSERT_EQ(writer.value->write(
                  std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size())),
              FatError::ok);
    // The 10000 bytes now have a finished chain of 20 clusters, but no directory entry names
    // HALF.BIN yet.
    ASSERT_EQ(writer.value->finish_chain(), FatError::ok);
    // While a writer is open, its clusters look just like lost ones, so the volume refuses to free
    // any.
    EXPECT_EQ(volume->free_lost_clusters().error, FatError::busy);
    // A run stopped here leaves the image as it is now.
    std::filesystem::copy_file(written, image);
  }
  fat_test::CommandResult checked = run("fsck.fat -n " + shell_quoted(image));
  EXPECT_NE(checked.status, 0);
  EXPECT_NE(checked.output.find("20 unused clusters"), std::string::npos) << checked.output;
  // KEPT.TXT is already in the copy although no sync was called before it was taken.
  EXPECT_EQ(run("mdir -b -i " + shell_quoted(image) + " ::/").output, "::/KEPT.TXT\n");
  {
    // A fresh mount of the copy has no open writer, so the 20 clusters are now truly lost and may
    // be freed. KEPT.TXT must keep its own cluster.
    std::unique_ptr<dos::FatVolume> volume = fat_test::mount(image);
    ASSERT_TRUE(volume);
    dos::FatResult<std::uint32_t> freed = volume->free_lost_clusters();
    EXPECT_EQ(freed.error, FatError::ok);
    EXPECT_EQ(freed.value, 20u);
    ASSERT_EQ(volume->sync(), FatError::ok);
  }
  expect_clean(image);
  expect_tools_read(image, "KEPT.TXT", "kept", "");
}

TEST(FatVolume, DamagedOrForeignImagesAreErrors) {
  pty::TempDir dir;
  // fd1440: the FATs at 512 and 5120, the root at 9728, the data (cluster 2) at 16896.
  struct Case {
    std::string what;
    std::uint64_t offset;
    std::string bytes;
    // What each step must answer. When mount fails, the other two are not looked at and their ok
    // is only a filler.
    FatError mount, list, read;
  };
  const FatError ok = FatError::ok;
  // FILE.BIN is the first file, so its root entry is at 9728, with the first cluster at byte 26
  // and the size at byte 28. Numbers are little-endian: \x41\x0B is 2881 sectors, one more than
  // the 2880 of the image, and \x00\x30 is a size of 12288, which the disk could hold but the
  // file's four clusters cannot. Pokes at 512 + 3 touch only the first FAT, where the 12-bit entry
  // of cluster 2 begins at byte 2 * 3 / 2 = 3.
  const std::vector<Case> cases = {
      {"a chain that loops", 512 + 3, std::string("\x03\x00", 2), ok, ok, FatError::damaged},
      {"a chain that leaves the image", 512 + 3, std::string("\xF0\x0F", 2), ok, ok,
       FatError::damaged},
      {"a chain through a free cluster", 512 + 3, std::string("\x03\x00", 2) + "\0", ok, ok,
       FatError::damaged},
      {"an entry's cluster out of range", 9728 + 26, "\xFF\x7F", ok, FatError::damaged,
       FatError::damaged},
      {"an entry's size out of range", 9728 + 28, "\xFF\xFF\xFF\x7F", ok, FatError::damaged,
       FatError::damaged},
      {"a size past its chain", 9728 + 28, std::string("\x00\x30\x00\x00", 4), ok, ok,
       FatError::damaged},
      {"not a boot sector", 0, std::string(512, 'x'), FatError::not_fat, ok, ok},
      {"FAT32", 22, std::string("\0\0", 2), FatError::unsupported, ok, ok},
      {"no sectors per cluster", 13, std::string("\0", 1), FatError::not_fat, ok, ok},
      {"a sector size of 100", 11, "\x64", FatError::not_fat, ok, ok},
      {"more sectors than the image", 19, "\x41\x0B", FatError::truncated, ok, ok},
  };
  for (const Case& damage : cases) {
    SCOPED_TRACE(damage.what);
    std::string image = dir / "damaged.img";
    // Made anew for each case, so that one damage does not add to the next.
    fat_test::make_image(image, "1440");
    {
      std::unique_ptr<dos::FatVolume> volume = fat_test::mount(image);
      ASSERT_TRUE(volume);
      ASSERT_EQ(fat_test::write_file(*volume, "FILE.BIN", content_of(2000, 1)), FatError::ok);
      ASSERT_EQ(volume->sync(), FatError::ok);
    }
    fat_test::poke(image, damage.offset, damage.bytes);
    // Mounted directly, because fat_test::mount would turn an expected refusal into a failed
    // check.
    dos::FatResult<std::unique_ptr<dos::FatVolume>> mounted =
        dos::FatVolume::mount(dos::FileByteStore::open(image));
    EXPECT_EQ(mounted.error, damage.mount);
    if (!mounted.ok()) {
      continue;
    }
    EXPECT_EQ(mounted.value->list("").error, damage.list);
    EXPECT_EQ(fat_test::read_file(*mounted.value, "FILE.BIN").error, damage.read);
    // Nothing is freed on a volume whose chains or entries cannot be trusted.
    if (damage.list != ok || damage.offset < 9728) {
      EXPECT_EQ(mounted.value->free_lost_clusters().error, FatError::damaged);
    }
  }
  std::string image = dir / "short.img";
  fat_test::make_image(image, "1440");
  // The boot sector is still whole and claims 2880 sectors, 1474560 bytes, so the image counts as
  // truncated. Cut to 100 bytes it has no complete boot sector left and is not taken for FAT at
  // all.
  std::filesystem::resize_file(image, 100000);
  EXPECT_EQ(dos::FatVolume::mount(dos::FileByteStore::open(image)).error, FatError::truncated);
  std::filesystem::resize_file(image, 100);
  EXPECT_EQ(dos::FatVolume::mount(dos::FileByteStore::open(image)).error, FatError::not_fat);
}

// Holds the image in a memory store made with writing off. Reading works, each change tried here
// answers read_only, and sync succeeds since there is nothing to write.
TEST(FatVolume, AReadOnlyImageFailsEveryWrite) {
  pty::TempDir dir;
  std::string image = dir / "read-only.img";
  fat_test::make_image(image, "1440");
  ASSERT_EQ(run("mcopy -i " + shell_quoted(image) + " /etc/hostname ::/HOST").status, 0);
  std::string before = pty::read_file(image);
  dos::FatResult<std::unique_ptr<dos::FatVolume>> mounted =
      dos::FatVolume::mount(std::make_unique<dos::MemoryByteStore>(
          std::vector<std::uint8_t>(before.begin(), before.end()), false));
  ASSERT_TRUE(mounted.ok());
  dos::FatVolume& volume = *mounted.value;
  EXPECT_TRUE(fat_test::read_file(volume, "host").ok());
  EXPECT_EQ(fat_test::write_file(volume, "NEW", "x"), FatError::read_only);
  EXPECT_EQ(volume.make_directory("D", 0, 0), FatError::read_only);
  EXPECT_EQ(volume.remove_file("HOST"), FatError::read_only);
  EXPECT_EQ(volume.rename("HOST", "OTHER"), FatError::read_only);
  EXPECT_EQ(volume.set_date_time("HOST", 0, 0), FatError::read_only);
  EXPECT_EQ(volume.sync(), FatError::ok);
}

// Compares the formatter with mkfs.fat field by field and not as whole files, because the serial
// number must differ and the jump, the maker's name and the boot code may.
TEST(FatFormat, EachFloppyFormatAsMkfsLaysItOut) {
  pty::TempDir dir;
  // The sixth format is a FAT16 image and has no floppy format to match.
  for (std::size_t k = 0; k < 5; ++k) {
    const Format& format = formats[k];
    SCOPED_TRACE(format.name);
    std::string theirs = dir / "theirs.img";
    std::string ours = dir / "ours.img";
    // The path is used again in each round, so the last round's image is removed first.
    std::filesystem::remove(ours);
    fat_test::make_image(theirs, format.options);
    std::optional<dos::FloppyFormat> named = dos::floppy_format_named(format.name);
    ASSERT_TRUE(named);
    {
      std::unique_ptr<dos::FileByteStore> store =
          dos::FileByteStore::create(ours, dos::floppy_bytes(*named));
      ASSERT_TRUE(store);
      ASSERT_EQ(dos::format_floppy(*store, *named, dos::fresh_volume_serial()), FatError::ok);
    }
    std::string mine = pty::read_file(ours);
    std::string reference = pty::read_file(theirs);
    ASSERT_EQ(mine.size(), reference.size());
    // The parameter block up to the serial, and the label and type after it.
    EXPECT_EQ(mine.substr(11, 28), reference.substr(11, 28));
    // The serial fills bytes 39 to 42; the 11 bytes of label and 8 of type follow from 43.
    EXPECT_EQ(mine.substr(43, 19), reference.substr(43, 19));
    EXPECT_NE(mine.substr(39, 4), reference.substr(39, 4));
    EXPECT_EQ(mine.substr(510, 2), reference.substr(510, 2));
    // The FATs and the root directory.
    std::size_t system_end =
        512 * (1 + 2 * static_cast<unsigned char>(reference[22])) + 32 * format.root_entries;
    // Byte 22 holds the sectors per FAT. For fd1440 the end is 512 * (1 + 2 * 9) + 32 * 224 =
    // 16896, where the data area starts.
    EXPECT_TRUE(mine.substr(512, system_end - 512) == reference.substr(512, system_end - 512));
    expect_clean(ours);
    EXPECT_EQ(run("mdir -i " + shell_quoted(ours) + " ::/").status, 0);
    std::unique_ptr<dos::FatVolume> volume = fat_test::mount(ours);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->geometry().root_entries, format.root_entries);
  }
}

}  // namespace
