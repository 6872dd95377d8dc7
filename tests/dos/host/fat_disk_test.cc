/*
 * Exercises a FAT12 and FAT16 file system inside an image file by setting it against independent
 * tools. FatDisk works on the image through calls shaped like the system's own, with -1 and errno
 * on failure, and mtools and fsck.fat then judge the same image. The helpers make content, write
 * and read whole files and run the tools. A test syncs the content it wrote before fsck.fat or
 * mcopy looks, since they see only the image file. The later tests turn to damaged, exchanged and
 * read-only images.
 */
#include "dos/host/fat_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/host/fat_test_image.h"
#include "dos/host/host_dates.h"
#include "pty/temp_tree.h"

namespace {

using fat_test::run;
using fat_test::shell_quoted;

struct Format {
  std::string name;
  std::string options;  // what mkfs.fat is given for it
};

// The last word of the options is the size in blocks of 1024 bytes. With two sectors to a cluster,
// 8192 blocks give a little under 8192 clusters, well above the 4085 that FAT16 needs at least.
const std::vector<Format> formats = {
    {"fd1440", "1440"}, {"fd720", "720"}, {"fat16", "-F 16 -s 2 8192"}};

// Since k * 131 repeats every 256 bytes, it would make all sectors alike; k / 509 shifts it so
// that a misplaced sector shows. With seed 1, byte 0 is 7 and byte 512 is 8, because 512 * 131 is
// a multiple of 256 and 512 / 509 adds 1.
std::string content_of(std::size_t size, unsigned seed) {
  std::string content(size, '\0');
  for (std::size_t k = 0; k < size; ++k)
    content[k] = static_cast<char>((k * 131 + seed * 7 + k / 509) & 0xFF);
  return content;
}

// With -n fsck.fat only reports and repairs nothing, so the image stays as FatDisk left it for the
// checks that follow.
void expect_clean(const std::string& image) {
  const fat_test::CommandResult checked = run("fsck.fat -n " + shell_quoted(image));
  EXPECT_EQ(checked.status, 0) << checked.output;
}

// The target `-` sends the file to standard output. run() merges the error stream into it, so a
// warning from mcopy would also make the comparison with the expected content fail.
std::string mcopied(const std::string& image, const std::string& name) {
  const fat_test::CommandResult copied =
      run("mcopy -n -i " + shell_quoted(image) + " " + shell_quoted("::/" + name) + " -");
  EXPECT_EQ(copied.status, 0) << name << ": " << copied.output;
  return copied.output;
}

std::string mdir(const std::string& image, const std::string& name = "") {
  return run("mdir -i " + shell_quoted(image) + " " + shell_quoted("::/" + name)).output;
}

/// The free bytes mdir reports for the image.
std::uint64_t mdir_free_bytes(const std::string& image) {
  // mdir groups the digits with spaces, as in `1 457 664 bytes free`, so the line is cut out from
  // the newline before it and its digits alone are joined, here to 1457664.
  const std::string listing = mdir(image);
  const std::size_t end = listing.find(" bytes free");
  EXPECT_NE(end, std::string::npos) << listing;
  const std::size_t start = listing.rfind('\n', end) + 1;
  std::string digits;
  for (char c : listing.substr(start, end - start))
    if (c >= '0' && c <= '9')
      digits += c;
  return std::stoull(digits);
}

/// The file `name` written as the copies are: unnamed, stamped, then linked under its name;
/// with `replacing`, linked under an unfinished name and renamed over the older file.
int write_whole(dos::FatDisk& disk, const std::string& directory, const std::string& name,
                const std::string& content, std::int64_t stamp, bool replacing = false) {
  // No directory entry exists from here until link_unnamed, so a failure on the way leaves no
  // half-written file under the wanted name.
  const int fd = disk.open_unnamed(directory, 0666, "X.DAT");
  if (fd < 0)
    return -1;
  std::size_t done = 0;
  while (done < content.size()) {
    // 300000 bytes go out as nine pieces of 30720 and one of 23520. An empty file skips the loop
    // and is linked without a write.
    const std::size_t piece = std::min<std::size_t>(30720, content.size() - done);
    if (disk.write(fd, content.data() + done, piece) != static_cast<ssize_t>(piece)) {
      // Kept across close, which may set errno itself, because callers check errno for the reason
      // the write failed.
      const int failure = errno;
      disk.close(fd);
      errno = failure;
      return -1;
    }
    done += piece;
  }
  disk.stamp(fd, stamp);
  const std::string linked = replacing ? directory + "/DSPAN-PARTIAL.$$$" : directory + "/" + name;
  int result = disk.link_unnamed(fd, linked);
  // Taken before close for the same reason: a test expects EEXIST or ENOSPC from the link, not
  // whatever closing leaves behind.
  const int failure = errno;
  disk.close(fd);
  if (result == 0 && replacing)
    result = disk.rename_replacing(linked, directory + "/" + name);
  errno = result == 0 ? 0 : failure;
  return result;
}

/// Puts everything written on the image, as before a key wait.
void sync_image(dos::FatDisk& disk) {
  // The image's own path opens as the root directory of the file system inside it, which gives
  // sync a descriptor to work on when no file is open.
  const int root = disk.open(disk.image(), O_RDONLY | O_DIRECTORY, 0);
  ASSERT_GE(root, 0) << std::strerror(errno);
  EXPECT_EQ(disk.sync(root, true), 0) << std::strerror(errno);
  disk.close(root);
}

// Names come in the order of the directory's entries, so they are sorted to compare with a fixed
// list. FAT stores no `.` and `..` in its root, yet FatDisk is expected to list them there too.
std::vector<std::string> listed(dos::FatDisk& disk, const std::string& directory) {
  std::vector<std::string> names;
  const int fd = disk.open(directory, O_RDONLY | O_DIRECTORY, 0);
  EXPECT_GE(fd, 0) << directory << ": " << std::strerror(errno);
  EXPECT_EQ(disk.read_directory(fd, [&](std::string_view name) { names.emplace_back(name); }), 0);
  disk.close(fd);
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_whole(dos::FatDisk& disk, const std::string& path) {
  const int fd = disk.open(path, O_RDONLY, 0);
  EXPECT_GE(fd, 0) << path << ": " << std::strerror(errno);
  std::string content;
  // 1000 is no multiple of the 512-byte sector, so later reads start in the middle of a sector.
  char buffer[1000];
  ssize_t got = 0;
  while ((got = disk.read(fd, buffer, sizeof buffer)) > 0)
    content.append(buffer, static_cast<std::size_t>(got));
  EXPECT_EQ(got, 0);
  disk.close(fd);
  return content;
}

/// 2024-03-05 13:19:42 local time, a moment an entry holds exactly.
std::int64_t test_moment() {
  // An entry counts seconds in steps of two, so 42 is stored as 21 and comes back unchanged.
  return *dos::local_moment(2024, 3, 5, 13, 19) + 42;
}

class FatDiskFormatTest : public testing::TestWithParam<Format> {
 protected:
  void SetUp() override { fat_test::make_image(image, GetParam().options); }

  // Declared before `image`, whose initialiser uses it; members are initialised in this order.
  pty::TempDir dir;
  std::string image = dir / "disk.img";
};

INSTANTIATE_TEST_SUITE_P(Formats, FatDiskFormatTest, testing::ValuesIn(formats),
                         [](const auto& case_info) { return case_info.param.name; });

struct NamedFile {
  std::string name;
  std::size_t size;
};

// The names cover one plain short name, one all in lower case, and others that need a long name,
// such as a.b.c with its two dots. The sizes lie on both sides of a sector's end: 512 bytes fill
// one sector and 513 need a second.
const std::vector<NamedFile> files = {
    {"README.TXT", 5}, {"lower.txt", 1},    {"Mixed.Txt", 512}, {"Long File Name.data", 513},
    {"a.b.c", 20000},  {"BIG.DAT", 300000},
};

TEST_P(FatDiskFormatTest, FilesWrittenWholeAreReadBackByTheTools) {
  dos::FatDisk disk(image);
  for (std::size_t k = 0; k < files.size(); ++k)
    ASSERT_EQ(write_whole(disk, image, files[k].name, content_of(files[k].size, k), test_moment()),
              0)
        << files[k].name << ": " << std::strerror(errno);
  sync_image(disk);

  expect_clean(image);
  std::vector<std::string> expected = {".", ".."};
  for (std::size_t k = 0; k < files.size(); ++k) {
    const std::string content = content_of(files[k].size, k);
    EXPECT_TRUE(mcopied(image, files[k].name) == content) << files[k].name;
    const std::string shown = mdir(image, files[k].name);
    // The spaces on both sides keep a size such as 5 or 1 from matching inside a longer number or
    // the date.
    EXPECT_NE(shown.find(" " + std::to_string(files[k].size) + " "), std::string::npos) << shown;
    EXPECT_NE(shown.find("2024-03-05  13:19"), std::string::npos) << shown;
    const std::optional<dos::FileStatus> status =
        disk.status(image + "/" + files[k].name, dos::Links::not_followed);
    ASSERT_TRUE(status) << files[k].name;
    EXPECT_TRUE(status->is_regular());
    EXPECT_EQ(status->size, files[k].size);
    EXPECT_EQ(status->modified_seconds, test_moment());
    expected.push_back(files[k].name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed(disk, image), expected);
  EXPECT_EQ(disk.free_bytes(image), mdir_free_bytes(image));
}

TEST_P(FatDiskFormatTest, ReplacingAnOlderFileLeavesOnlyTheNewOne) {
  // The older file comes from mcopy, so FatDisk has to replace an entry and a cluster chain that
  // it did not make.
  pty::write_file(dir / "OLD.TXT", content_of(5000, 1));
  ASSERT_EQ(
      run("mcopy -i " + shell_quoted(image) + " " + shell_quoted(dir / "OLD.TXT") + " ::/DATA.TXT")
          .status,
      0);
  dos::FatDisk disk(image);
  const std::uint64_t free_before = *disk.free_bytes(image);
  const std::string newer = content_of(3000, 2);
  ASSERT_EQ(write_whole(disk, image, "DATA.TXT", newer, test_moment(), true), 0)
      << std::strerror(errno);
  // Linking must refuse a name already taken. The clusters written for this content have to be
  // given back as well, or fsck.fat would report them as lost below.
  EXPECT_EQ(write_whole(disk, image, "DATA.TXT", "never", test_moment()), -1);
  EXPECT_EQ(errno, EEXIST);
  sync_image(disk);

  expect_clean(image);
  EXPECT_TRUE(mcopied(image, "DATA.TXT") == newer);
  EXPECT_EQ(listed(disk, image), (std::vector<std::string>{".", "..", "DATA.TXT"}));
  // 5000 bytes take ten clusters of 512 bytes and 3000 take six, so 2048 bytes come free. With
  // clusters of 1024 bytes it is five against three, the same gain.
  EXPECT_GT(*disk.free_bytes(image), free_before);
  EXPECT_EQ(disk.free_bytes(image), mdir_free_bytes(image));
}

TEST_P(FatDiskFormatTest, AStopBeforeTheEntryLeavesOnlyLostClustersFreedAtTheNextMount) {
  const std::string stopped = dir / "stopped.img";
  const std::uint64_t empty = mdir_free_bytes(image);
  {
    dos::FatDisk disk(image);
    const std::string content = content_of(40000, 3);
    const int fd = disk.open_unnamed(image, 0666, "X.DAT");
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(disk.write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    // Puts the data and its cluster chain on the image while no directory entry points to them,
    // which is the state the copy below has to catch.
    ASSERT_EQ(disk.sync(fd, true), 0);
    EXPECT_LT(*disk.free_bytes(image), empty);
    // What the image holds now is what a kill at this point leaves.
    std::filesystem::copy_file(image, stopped);
    disk.close(fd);
  }
  // The 40000 bytes hold 79 clusters of 512 bytes, or 40 of 1024, that belong to no file, so
  // fsck.fat must find fault with the copy. This proves that there is something to free.
  EXPECT_NE(run("fsck.fat -n " + shell_quoted(stopped)).status, 0);
  EXPECT_EQ(mdir(stopped).find("DSPAN"), std::string::npos);
  dos::FatDisk again(stopped);
  // By the time this listing returns, the lost clusters must be free on the image itself: fsck.fat
  // and mdir read the file next, with no sync call in between.
  EXPECT_EQ(listed(again, stopped), (std::vector<std::string>{".", ".."}));
  expect_clean(stopped);
  EXPECT_EQ(again.free_bytes(stopped), mdir_free_bytes(stopped));
  EXPECT_EQ(mdir_free_bytes(stopped), empty);
}

TEST_P(FatDiskFormatTest, AFileExactlyFillingTheDiskFitsAndNothingMoreDoes) {
  dos::FatDisk disk(image);
  // The free bytes can all go to one file because a FAT12 or FAT16 root has an area of its own, so
  // the new entry costs no cluster. On the 1440 image that is 2847 clusters of 512 bytes, or
  // 1457664 bytes.
  const std::uint64_t free = *disk.free_bytes(image);
  const std::string content = content_of(free, 4);
  ASSERT_EQ(write_whole(disk, image, "FULL.BIN", content, test_moment()), 0)
      << std::strerror(errno);
  EXPECT_EQ(disk.free_bytes(image), 0u);
  // A single byte still needs a whole cluster and none is left. The failure must come without an
  // entry for MORE.BIN, which mdir confirms below.
  EXPECT_EQ(write_whole(disk, image, "MORE.BIN", "x", test_moment()), -1);
  EXPECT_EQ(errno, ENOSPC);
  sync_image(disk);
  expect_clean(image);
  EXPECT_TRUE(mcopied(image, "FULL.BIN") == content);
  EXPECT_EQ(mdir(image).find("MORE"), std::string::npos);
  EXPECT_EQ(mdir_free_bytes(image), 0u);
}

TEST_P(FatDiskFormatTest, DirectoriesRenamesAndDeletes) {
  dos::FatDisk disk(image);
  ASSERT_EQ(disk.make_directory(AT_FDCWD, image + "/SAVE", 0777), 0) << std::strerror(errno);
  EXPECT_EQ(disk.make_directory(AT_FDCWD, image + "/SAVE", 0777), -1);
  EXPECT_EQ(errno, EEXIST);
  const int save = disk.open(image + "/SAVE", O_RDONLY | O_DIRECTORY, 0);
  ASSERT_GE(save, 0);
  // A relative name is resolved against the open directory, whereas the calls with AT_FDCWD give
  // the full path through the image.
  ASSERT_EQ(disk.make_directory(save, "Deeper Dir", 0777), 0);
  const std::optional<dos::FileStatus> deeper = disk.status_at(save, "Deeper Dir");
  ASSERT_TRUE(deeper);
  EXPECT_TRUE(deeper->is_directory());
  const int below = disk.open_at(save, "Deeper Dir", O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  EXPECT_GE(below, 0);
  disk.close(below);
  disk.close(save);

  const std::string save_dir = image + "/SAVE";
  ASSERT_EQ(write_whole(disk, save_dir, "A.DAT", content_of(1500, 5), test_moment()), 0);
  ASSERT_EQ(write_whole(disk, save_dir, "B.DAT", "bee", test_moment()), 0);
  // Unlike the system's rename, this one refuses a target that exists; replacing is left to
  // rename_replacing.
  EXPECT_EQ(disk.rename(save_dir + "/A.DAT", save_dir + "/B.DAT"), -1);
  EXPECT_EQ(errno, EEXIST);
  ASSERT_EQ(disk.rename(save_dir + "/A.DAT", save_dir + "/C.DAT"), 0);
  ASSERT_EQ(disk.remove(save_dir + "/B.DAT"), 0);
  EXPECT_EQ(disk.remove(save_dir + "/B.DAT"), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(disk.remove(save_dir), -1);
  EXPECT_EQ(errno, EISDIR);
  // A target outside the image counts as another file system, so nothing is moved out to the host.
  EXPECT_EQ(disk.rename(save_dir + "/C.DAT", dir / "elsewhere"), -1);
  EXPECT_EQ(errno, EXDEV);
  sync_image(disk);

  expect_clean(image);
  EXPECT_EQ(listed(disk, save_dir), (std::vector<std::string>{".", "..", "C.DAT", "Deeper Dir"}));
  EXPECT_TRUE(mcopied(image, "SAVE/C.DAT") == content_of(1500, 5));
  EXPECT_EQ(mdir(image, "SAVE").find("B       DAT"), std::string::npos);
  EXPECT_EQ(disk.free_bytes(image), mdir_free_bytes(image));
}

TEST_P(FatDiskFormatTest, ReadsWhatMcopyWrote) {
  const std::vector<std::string> names = {"lower.txt", "UPPER.TXT", "Mixed Case.Txt",
                                          "A Rather Long Name.document"};
  std::string arguments;
  for (std::size_t k = 0; k < names.size(); ++k) {
    // The sizes are 1, 701, 1401 and 2101 bytes, and seeds 6 to 9 give each file content of its
    // own.
    pty::write_file(dir / names[k], content_of(700 * k + 1, 6 + k));
    arguments += " " + shell_quoted(dir / names[k]);
  }
  ASSERT_EQ(run("mmd -i " + shell_quoted(image) + " ::/Sub").status, 0);
  ASSERT_EQ(run("mcopy -i " + shell_quoted(image) + arguments + " ::/Sub").status, 0);

  dos::FatDisk disk(image);
  std::vector<std::string> expected = {".", ".."};
  expected.insert(expected.end(), names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed(disk, image + "/Sub"), expected);
  // The directory was made as `Sub` but is reached as `SUB` and `sub`: lookups ignore case, while
  // the listing above keeps the names as they were written.
  for (std::size_t k = 0; k < names.size(); ++k) {
    EXPECT_TRUE(read_whole(disk, image + "/SUB/" + names[k]) == content_of(700 * k + 1, 6 + k))
        << names[k];
    const std::optional<dos::FileStatus> status =
        disk.status(image + "/sub/" + names[k], dos::Links::follow);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->size, 700 * k + 1);
  }
  EXPECT_EQ(disk.free_bytes(image), mdir_free_bytes(image));
}

TEST(FatDiskTest, TheRootRunsOutOfEntries) {
  pty::TempDir dir;
  const std::string image = dir / "disk.img";
  fat_test::make_image(image, "720");  // 112 entries in its root
  dos::FatDisk disk(image);
  // F0.TXT to F110.TXT are plain short names that take one entry each, so 111 files leave exactly
  // one of the 112 entries.
  for (int k = 0; k < 111; ++k)
    ASSERT_EQ(write_whole(disk, image, "F" + std::to_string(k) + ".TXT", "x", test_moment()), 0)
        << k << ": " << std::strerror(errno);
  // Compared after the failed write. The long name has 19 characters at 13 to an entry, which
  // makes two entries plus the short one. The 3000 bytes would keep three clusters of 1024 bytes
  // if they were not given back.
  const std::uint64_t free = *disk.free_bytes(image);
  // A long name needs three entries where one is left: no entry, and its clusters given back.
  EXPECT_EQ(write_whole(disk, image, "Long File Name.data", content_of(3000, 7), test_moment()),
            -1);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(disk.free_bytes(image), free);
  ASSERT_EQ(write_whole(disk, image, "LAST.TXT", "y", test_moment()), 0);
  // With the root full, the refusal comes on opening, before any content is written for a file
  // that could not get a name.
  EXPECT_EQ(disk.open_unnamed(image, 0666, "X.DAT"), -1);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(disk.make_directory(AT_FDCWD, image + "/SAVE", 0777), -1);
  EXPECT_EQ(errno, ENOSPC);
  sync_image(disk);
  expect_clean(image);
  EXPECT_NE(mdir(image).find("112 files"), std::string::npos) << mdir(image);
  EXPECT_EQ(disk.free_bytes(image), mdir_free_bytes(image));
}

TEST(FatDiskTest, AStampBeforeAndAfterTheEntryIsWhatMdirShows) {
  pty::TempDir dir;
  const std::string image = dir / "disk.img";
  fat_test::make_image(image, "1440");
  dos::FatDisk disk(image);
  ASSERT_EQ(write_whole(disk, image, "STAMPED.TXT", "abc", test_moment()), 0);
  EXPECT_NE(mdir(image, "STAMPED.TXT").find("2024-03-05  13:19"), std::string::npos);
  // Stamping has to work through a descriptor opened only for reading, on a file that already has
  // its entry.
  const int fd = disk.open(image + "/STAMPED.TXT", O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  const std::int64_t later = *dos::local_moment(1999, 12, 31, 23, 58) + 31;
  ASSERT_EQ(disk.stamp(fd, later), 0);
  // Two-second steps: 31 seconds are kept as 30.
  EXPECT_EQ(disk.status_of(fd)->modified_seconds, later - 1);
  disk.close(fd);
  // No sync call has been made, so the new time must have reached the image by the stamp and the
  // close alone.
  EXPECT_NE(mdir(image, "STAMPED.TXT").find("1999-12-31  23:58"), std::string::npos)
      << mdir(image, "STAMPED.TXT");
  EXPECT_EQ(disk.status(image + "/STAMPED.TXT", dos::Links::follow)->modified_seconds, later - 1);
}

TEST(FatDiskTest, IdentityAndDescriptorsAreTheImagesOwn) {
  pty::TempDir dir;
  const std::string image = dir / "disk.img";
  const std::string other = dir / "other.img";
  // Everything before the last word is passed to mkfs.fat as flags. Here -i fixes the volume
  // serial, so the test can expect exact values.
  fat_test::make_image(image, "-i 12345678 1440");
  fat_test::make_image(other, "-i 9abcdef0 1440");
  dos::FatDisk disk(image);
  dos::FatDisk second(other);
  const std::optional<dos::MediumIdentity> identity = disk.medium_identity(image);
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->volume_serial, 0x12345678u);
  EXPECT_EQ(second.medium_identity(other)->volume_serial, 0x9abcdef0u);
  EXPECT_NE(identity->device, second.medium_identity(other)->device);
  EXPECT_EQ(disk.status(image, dos::Links::follow)->device, identity->device);
  EXPECT_EQ(disk.mount_point(image), true);

  ASSERT_EQ(write_whole(disk, image, "ONE.TXT", "1", test_moment()), 0);
  ASSERT_EQ(write_whole(disk, image, "TWO.TXT", "", test_moment()), 0);
  const int one = disk.open(image + "/ONE.TXT", O_RDONLY, 0);
  const int two = second.open(other, O_RDONLY | O_DIRECTORY, 0);
  // The system hands out the lowest free number, so its descriptors stay far below 1 << 30, which
  // is 1073741824. Starting there keeps the two kinds apart.
  EXPECT_GE(one, 1 << 30);
  EXPECT_TRUE(disk.holds(one));
  EXPECT_FALSE(second.holds(one));
  EXPECT_TRUE(second.holds(two));
  EXPECT_EQ(disk.status_of(one)->inode, disk.status(image + "/ONE.TXT", dos::Links::follow)->inode);
  // TWO.TXT is empty and so owns no cluster, yet it needs an inode that differs from its
  // neighbour's.
  EXPECT_NE(disk.status(image + "/ONE.TXT", dos::Links::follow)->inode,
            disk.status(image + "/TWO.TXT", dos::Links::follow)->inode);
  // A descriptor of one image means nothing to the other, even for a read of no bytes.
  EXPECT_EQ(disk.read(two, nullptr, 0), -1);
  EXPECT_EQ(errno, EBADF);
  disk.close(one);
  second.close(two);
}

/// An image made unfit for use in one way.
struct BadImage {
  std::string name;
  std::string shell;  // run on the image, $I
  int error;
};

// The offsets follow from the 1440 layout: one boot sector, two tables of nine sectors, then the
// root at sector 19. A table entry takes 12 bits, so cluster 2 starts at 512 + 3 = 515, where 02
// 40 makes it point to 2 and leaves cluster 3 pointing to 4. Cluster 5 starts halfway through byte
// 512 + 7, where f0 fe gives 0xFEF, or 4079, while the last cluster is 2848. A first cluster lies
// at byte 26 of a directory entry, and 0x0FF0 is 4080.
const std::vector<BadImage> bad_images = {
    {"not_fat", "head -c 1474560 /dev/urandom > $I", ENODEV},
    {"truncated", "truncate -s 700000 $I", EIO},
    // FILE.TXT's chain 2, 3, 4, 5: cluster 2 points to itself.
    {"chain_loop", "printf '\\x02\\x40' | dd of=$I bs=1 seek=515 conv=notrunc", EIO},
    // Cluster 5 points to a cluster past the end of the data area.
    {"chain_leaving", "printf '\\xf0\\xfe' | dd of=$I bs=1 seek=$((512+7)) conv=notrunc", EIO},
    // FILE.TXT's entry gives a first cluster past the end of the data area.
    {"entry_out_of_range", "printf '\\xf0\\x0f' | dd of=$I bs=1 seek=$((19*512+26)) conv=notrunc",
     EIO},
    {"missing", "rm $I", ENOENT},
};

class FatDiskBadImageTest : public testing::TestWithParam<BadImage> {};

INSTANTIATE_TEST_SUITE_P(Images, FatDiskBadImageTest, testing::ValuesIn(bad_images),
                         [](const auto& case_info) { return case_info.param.name; });

TEST_P(FatDiskBadImageTest, IsNotReadyAndNeverWritten) {
  pty::TempDir dir;
  const std::string image = dir / "disk.img";
  fat_test::make_image(image, "1440");
  // 2000 bytes take four clusters of 512 bytes, which on an empty image are 2 to 5, the chain that
  // the damaged images alter.
  pty::write_file(dir / "FILE.TXT", content_of(2000, 8));
  ASSERT_EQ(
      run("mcopy -i " + shell_quoted(image) + " " + shell_quoted(dir / "FILE.TXT") + " ::").status,
      0);
  ASSERT_EQ(run("I=" + shell_quoted(image) + "; " + GetParam().shell).status, 0);
  // An empty string stands for a missing image, so the comparison below also shows that FatDisk
  // did not create one.
  const std::string before = pty::file_exists(image) ? pty::read_file(image) : "";

  dos::FatDisk disk(image);
  EXPECT_FALSE(disk.status(image, dos::Links::follow));
  EXPECT_EQ(errno, GetParam().error);
  EXPECT_FALSE(disk.reason().empty());
  EXPECT_EQ(disk.open(image, O_RDONLY | O_DIRECTORY, 0), -1);
  EXPECT_EQ(disk.open_unnamed(image, 0666, "X.DAT"), -1);
  EXPECT_EQ(errno, GetParam().error);
  EXPECT_EQ(disk.make_directory(AT_FDCWD, image + "/SAVE", 0777), -1);
  EXPECT_FALSE(disk.free_bytes(image));
  EXPECT_FALSE(disk.medium_identity(image));
  EXPECT_EQ(pty::file_exists(image) ? pty::read_file(image) : "", before);

  // A good image put in its place while a key was awaited is ready once the old one is let go.
  fat_test::make_image(image, "1440");
  // The failure is remembered, so even a good image under the same path is not looked at until
  // let_medium_go is called.
  EXPECT_FALSE(disk.status(image, dos::Links::follow));
  disk.let_medium_go();
  EXPECT_TRUE(disk.status(image, dos::Links::follow));
  EXPECT_EQ(disk.free_bytes(image), mdir_free_bytes(image));
}

TEST(FatDiskTest, AMediumLetGoIsReadAgainOnlyWhenItsImageWasTouched) {
  pty::TempDir dir;
  const std::string image = dir / "disk.img";
  fat_test::make_image(image, "1440");
  dos::FatDisk disk(image);
  ASSERT_EQ(write_whole(disk, image, "A.DAT", content_of(3000, 1), test_moment()), 0);
  sync_image(disk);
  disk.let_medium_go();
  EXPECT_EQ(read_whole(disk, image + "/A.DAT"), content_of(3000, 1));

  // Changed in place while the key was awaited, as mcopy changes it.
  pty::write_file(dir / "C.TXT", content_of(700, 2));
  // Let go before mcopy runs, so that the next use has to notice the change and read the image
  // again.
  disk.let_medium_go();
  ASSERT_EQ(
      run("mcopy -i " + shell_quoted(image) + " " + shell_quoted(dir / "C.TXT") + " ::").status, 0);
  EXPECT_EQ(listed(disk, image), (std::vector<std::string>{".", "..", "A.DAT", "C.TXT"}));
  EXPECT_EQ(read_whole(disk, image + "/C.TXT"), content_of(700, 2));
  EXPECT_EQ(disk.free_bytes(image), mdir_free_bytes(image));
  // Writing with the older cluster table in mind would take the clusters mcopy gave to C.TXT, and
  // fsck.fat would find two files sharing them.
  ASSERT_EQ(write_whole(disk, image, "B.DAT", content_of(5000, 3), test_moment()), 0);
  sync_image(disk);
  expect_clean(image);

  // Another image put in its place.
  const std::string other = dir / "other.img";
  fat_test::make_image(other, "1440");
  disk.let_medium_go();
  // The new image has the same size as the old one, so a change of size cannot be what tells them
  // apart.
  std::filesystem::rename(other, image);
  EXPECT_EQ(listed(disk, image), (std::vector<std::string>{".", ".."}));
  EXPECT_EQ(disk.free_bytes(image), mdir_free_bytes(image));
}

TEST(FatDiskTest, APathOutsideTheImageIsNeverTheHosts) {
  pty::TempDir dir;
  const std::string image = dir / "disk.img";
  fat_test::make_image(image, "1440");
  pty::write_file(dir / "host.txt", "host");
  dos::FatDisk disk(image);
  EXPECT_FALSE(disk.status(dir / "host.txt", dos::Links::follow));
  EXPECT_EQ(errno, ENOENT);
  // This path begins with the image's path but has no slash after it, so matching the bare prefix
  // would wrongly accept it.
  EXPECT_FALSE(disk.status(image + "x", dos::Links::follow));
  EXPECT_EQ(disk.open(dir / "host.txt", O_RDONLY, 0), -1);
  EXPECT_EQ(disk.remove(dir / "host.txt"), -1);
  EXPECT_EQ(disk.open_unnamed(dir.path(), 0666, "X.DAT"), -1);
  EXPECT_TRUE(pty::file_exists(dir / "host.txt"));
  // `..` at the root stays at the root.
  EXPECT_EQ(disk.status(image + "/../..", dos::Links::follow)->inode, 1u);
}

TEST(FatDiskTest, AReadOnlyImageIsReadAndNeverWritten) {
  pty::TempDir dir;
  const std::string place = dir / "ro";
  std::filesystem::create_directory(place);
  // This is the system call, not the helper of that name in fat_test. It needs privileges that a
  // test run may lack, hence the skip. The 4 MB leave room for the image of 1440 blocks.
  if (mount("tmpfs", place.c_str(), "tmpfs", 0, "size=4m") != 0)
    GTEST_SKIP() << "no tmpfs mount here: " << std::strerror(errno);
  const std::string image = place + "/disk.img";
  fat_test::make_image(image, "1440");
  pty::write_file(dir / "FILE.TXT", "kept");
  ASSERT_EQ(
      run("mcopy -i " + shell_quoted(image) + " " + shell_quoted(dir / "FILE.TXT") + " ::").status,
      0);
  const std::string before = pty::read_file(image);
  // Made read-only only after the image has been built, filled and read for the later comparison.
  ASSERT_EQ(mount(nullptr, place.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  {
    // The disk lives in a scope of its own, so it is gone before umount, which fails while a file
    // on the mount is still open.
    dos::FatDisk disk(image);
    EXPECT_EQ(read_whole(disk, image + "/FILE.TXT"), "kept");
    EXPECT_EQ(disk.open_unnamed(image, 0666, "X.DAT"), -1);
    EXPECT_EQ(errno, EROFS);
    EXPECT_EQ(disk.make_directory(AT_FDCWD, image + "/SAVE", 0777), -1);
    EXPECT_EQ(errno, EROFS);
    EXPECT_EQ(disk.remove(image + "/FILE.TXT"), -1);
    EXPECT_EQ(errno, EROFS);
    EXPECT_FALSE(disk.reason().empty());
  }
  EXPECT_EQ(pty::read_file(image), before);
  umount(place.c_str());
}

}  // namespace
