// A drive whose variable names a FAT image or a block device is the filesystem in it: every
// mode and the companions write and read it themselves, and the real tools (fsck.fat -n, mdir,
// mcopy -n) find it whole after every kind of run, after kills at any write, and the program
// stops with a reason, never a crash, on an image it cannot use.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/disks/image_tools.h"
#include "harness/traced_run.h"
#include "pty/pty_session.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

namespace fs = std::filesystem;
using image_tools::IndexLine;
using image_tools::Listed;

// Kept in one place because the index is handled apart from the set's files: expect_set_as_indexed
// drops it from a listing before comparing, as the index lines describe the copies, and the kill
// test skips it among the copies.
constexpr std::string_view index_name = "DSPAN.$$$";
/// What the files of a freshly made fd1440 floppy may take: 2847 clusters of 512 bytes.
constexpr std::size_t fd1440_capacity = 2847 * 512;

// Fixture whose tests share one path: add() makes a source and remembers its bytes in contents_,
// run() starts a program with drive A on the image path and drive C on the sources, and the images
// are then read back with mtools and fsck.fat, not with the program under test.
// expect_set_as_indexed ties the three together: index, image and remembered bytes must agree.
class ImageDrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Done before the tool check and before any file is dated, so that the times the tests set,
    // the program writes and mdir lists do not depend on the machine's time zone.
    test_support::use_utc();
    if (!image_tools::tools_available())
      GTEST_SKIP() << "mkfs.fat, fsck.fat or mtools are not installed";
  }

  /// A source file of `size` bytes, dated on an even second as FAT can hold it.
  void add(const std::string& name, std::size_t size, unsigned seed,
           pty::LocalTime when = {1993, 4, 11, 14, 27, 36}) {
    // The order matters: writing sets a new modification time, so the wanted date must come after
    // it. Calling add() again with the same name replaces both the source and the expected bytes,
    // which is how the update tests outdate a copy.
    pty::write_sized_file(sources_ / name, size, seed);
    pty::set_mtime(sources_ / name, when);
    contents_[name] = pty::read_file(sources_ / name);
  }

  /// `args` run by `binary` (dspan when empty) with drive A `drive`, no terminal, `keys` typed.
  pty::PlainRun run(std::vector<std::string> args, const std::string& drive,
                    std::string_view keys = "", const std::string& size = "fd1440",
                    const std::string& binary = "") {
    pty::Options options;
    options.args = std::move(args);
    options.binary = binary;
    // Drive A takes whatever the test passes: a pattern with a disk number, a single image, a
    // folder pattern or a device. An empty `size` leaves the size variable out altogether instead
    // of setting it to nothing.
    options.env = {{"DSPAN_DRIVE_A", drive}, {"DSPAN_DRIVE_C", sources_.path()}};
    if (!size.empty())
      options.env.emplace_back("DSPAN_DRIVE_A_SIZE", size);
    return pty::run_without_terminal(options, keys);
  }

  // The program receives this with %02d still in it and fills in the disk number itself. image()
  // must format the number the same way, or images() would look for files that were never made:
  // disk 1 is img/disk01.img in both.
  std::string image_pattern() const { return work_ / "img/disk%02d.img"; }
  std::string image(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "img/disk%02d.img", n);
    return work_ / name;
  }
  // Counts up from disk 1 and stops at the first number without a file, so element n - 1 is disk
  // n. An image after a gap would not be seen.
  std::vector<std::string> images() const {
    std::vector<std::string> made;
    for (int n = 1; fs::exists(image(n)); ++n)
      made.push_back(image(n));
    return made;
  }

  /// The index on the last image that holds one, in `directory`.
  static std::vector<IndexLine> index_of(const std::vector<std::string>& images,
                                         const std::string& directory) {
    // Searches from the last disk backwards, since a finished set has its index there. An image
    // without the file gives no text and the search moves on to the one before; with none at all
    // the result is an empty index.
    for (auto image = images.rbegin(); image != images.rend(); ++image) {
      const std::optional<std::string> text =
          image_tools::mcopy_out(*image, directory + "/" + std::string(index_name));
      if (text)
        return image_tools::index_lines(*text);
    }
    return {};
  }

  /// Checks every image as the real tools read it: fsck.fat -n finds nothing, mdir lists in
  /// `directory` exactly the index's files of that disk (the index too on the last), with
  /// their sizes and minutes, and mcopy -n gives each back as `contents_` has it. The index.
  std::vector<IndexLine> expect_set_as_indexed(const std::string& directory) {
    const std::vector<std::string> made = images();
    const std::vector<IndexLine> index = index_of(made, directory);
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void. An empty index therefore still goes through the loop, where each listed copy then
    // fails the comparison.
    EXPECT_FALSE(index.empty()) << "no index on any image";
    for (std::size_t n = 1; n <= made.size(); ++n) {
      SCOPED_TRACE(made[n - 1]);
      EXPECT_EQ(image_tools::fsck_faults(made[n - 1]), std::vector<std::string>{});
      std::vector<Listed> expected;
      for (const IndexLine& line : index)
        if (line.disk == static_cast<int>(n))
          expected.push_back(line.file);
      // A failed listing is reported and this disk skipped, since the optional is dereferenced
      // below; the other disks are still checked.
      std::optional<std::vector<Listed>> listed = image_tools::mdir_files(made[n - 1], directory);
      EXPECT_TRUE(listed.has_value());
      if (!listed)
        continue;
      std::erase_if(*listed, [](const Listed& file) { return file.name == index_name; });
      // Index order and directory order need not be the same, so both sides are sorted and
      // compared as sets. Equality then catches a missing file, an extra one, and a wrong size or
      // minute alike.
      std::sort(expected.begin(), expected.end());
      std::sort(listed->begin(), listed->end());
      EXPECT_EQ(*listed, expected);
      // Compared inside EXPECT_TRUE so that a mismatch prints the file's name and not hundreds of
      // kilobytes of data. A copy that mcopy cannot give back is an empty optional, which equals
      // no string, not even an empty one.
      for (const Listed& file : expected)
        EXPECT_TRUE(image_tools::mcopy_out(made[n - 1], directory + "/" + file.name) ==
                    contents_[file.name])
            << file.name;
    }
    return index;
  }

  // Sorted by byte value, so a leading '-' comes before capitals and capitals before small
  // letters: "Odd.Dat" stands before "lower.dat" in the lists the tests expect.
  static std::vector<std::string> names_of(const std::vector<IndexLine>& index) {
    std::vector<std::string> names;
    for (const IndexLine& line : index)
      names.push_back(line.file.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  // Images, folders and restored files live apart from the sources, so C:\*.* never picks up the
  // output of a run.
  pty::TempDir work_;
  pty::TempDir sources_;
  std::map<std::string, std::string> contents_;  ///< what each copy must hold, by name
};

// One set is taken through its whole life on the same images: made, updated twice, its index
// deleted and rebuilt, then verified and restored. Each step starts from what the one before left,
// so the steps cannot be reordered or run alone.
TEST_F(ImageDrivesTest, EveryModeAndTheCompanionsLeaveImagesTheRealToolsFindWhole) {
  // Upper, lower and mixed case: short entries, case bits and long names.
  add("BIG.DAT", 700000, 1);
  add("lower.dat", 520000, 2);
  add("Mixed.Txt", 410000, 3);
  add("NOTES.TXT", 300000, 4);
  add("small.txt", 5000, 5);
  add("Odd.Dat", 200000, 6);

  const pty::PlainRun made = run({"N", "A:\\SAVE", "C:\\*.*"}, image_pattern());
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  // The six sources add up to 2,135,000 bytes and one floppy holds 1,457,664, so a set on a single
  // image would mean something was left out.
  ASSERT_GE(images().size(), 2u);
  const std::vector<IndexLine> first = expect_set_as_indexed("SAVE");
  EXPECT_EQ(names_of(first), (std::vector<std::string>{"BIG.DAT", "Mixed.Txt", "NOTES.TXT",
                                                       "Odd.Dat", "lower.dat", "small.txt"}));

  // An update that deletes the outdated copy.
  add("BIG.DAT", 650000, 11, {1994, 1, 2, 3, 4, 6});
  add("NEW.DAT", 330000, 12);
  // The first key, D, picks deletion for the outdated BIG.DAT; the returns after it answer the
  // prompts that follow. The rename update below differs only in typing R.
  const pty::PlainRun deleted = run({"U", "A:\\SAVE", "C:\\*.*"}, image_pattern(), "D\r\r\r");
  ASSERT_EQ(deleted.status, 0) << deleted.out << deleted.err;
  const std::vector<IndexLine> second = expect_set_as_indexed("SAVE");
  const std::vector<std::string> second_names = names_of(second);
  EXPECT_EQ(std::count(second_names.begin(), second_names.end(), "BIG.DAT"), 1);
  // Six files became seven: NEW.DAT adds a line, while the new BIG.DAT takes the place of the
  // deleted one.
  EXPECT_EQ(second.size(), first.size() + 1);

  // An update that renames it: the old copy stays, as -NAME.EXT.
  contents_["-Mixed.Txt"] = contents_["Mixed.Txt"];
  // add() overwrites contents_["Mixed.Txt"], so the old bytes have to be stored under "-Mixed.Txt"
  // before this call; otherwise the renamed copy would be compared with the new contents.
  add("Mixed.Txt", 400000, 21, {1995, 6, 7, 8, 9, 10});
  const pty::PlainRun renamed = run({"U", "A:\\SAVE", "C:\\*.*"}, image_pattern(), "R\r\r\r");
  ASSERT_EQ(renamed.status, 0) << renamed.out << renamed.err;
  const std::vector<IndexLine> third = expect_set_as_indexed("SAVE");
  // Seven lines become eight although no new source was added, because the old Mixed.Txt keeps a
  // line under its new name beside the fresh copy.
  EXPECT_EQ(third.size(), second.size() + 1);
  const std::vector<std::string> third_names = names_of(third);
  EXPECT_NE(std::find(third_names.begin(), third_names.end(), "-Mixed.Txt"), third_names.end());

  // Mode L rebuilds the index the same, from the images alone.
  const std::string last = images().back();
  // mdel fails when the file is not there, so status 0 also shows that the index was on the last
  // image. Without the deletion, mode L could pass by leaving the old index as it was.
  ASSERT_EQ(image_tools::run_command("mdel -i " + image_tools::quoted(last) + " '::SAVE/" +
                                     std::string(index_name) + "'")
                .status,
            0);
  const pty::PlainRun listed = run({"L", "A:\\SAVE"}, image_pattern());
  ASSERT_EQ(listed.status, 0) << listed.out << listed.err;
  const std::vector<IndexLine> rebuilt = expect_set_as_indexed("SAVE");
  EXPECT_EQ(names_of(rebuilt), names_of(third));

  const std::vector<std::string> before_companions = images();
  const pty::PlainRun verified =
      run({"A:\\SAVE", "C:\\*.*"}, image_pattern(), "", "fd1440", pty::verify_binary());
  EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
  const std::string target = work_ / "restored";
  const pty::PlainRun restored =
      run({"A:\\SAVE", target}, image_pattern(), "", "fd1440", pty::restore_binary());
  EXPECT_EQ(restored.status, 0) << restored.out << restored.err;
  for (const IndexLine& line : rebuilt)
    EXPECT_TRUE(pty::read_file(target + "/" + line.file.name) == contents_[line.file.name])
        << line.file.name;
  // Compares the paths only: verify and restore must not have created a further image. The call
  // after it checks the contents of the images once more.
  EXPECT_EQ(images(), before_companions);
  expect_set_as_indexed("SAVE");
}

// Runs the same command on images and on folders and requires the same files on each disk, so the
// limits used for a simulated fd1440 are tied to those of a real FAT filesystem.
TEST_F(ImageDrivesTest, ASetMadeIntoImagesIsTheSetMadeOnFoldersOfTheSameFormat) {
  const std::size_t sizes[] = {900000, 610000, 480000, 250000, 120000, 64000, 4096, 1};
  unsigned seed = 1;
  for (const std::size_t size : sizes)
    add("F" + std::to_string(size) + ".DAT", size, seed++);
  add("Case.Txt", 7000, seed++);
  const pty::PlainRun on_images = run({"N", "A:", "C:\\*.*"}, image_pattern());
  ASSERT_EQ(on_images.status, 0) << on_images.out << on_images.err;
  const std::string folders = work_ / "folders/%d";
  const pty::PlainRun on_folders = run({"N", "A:", "C:\\*.*"}, folders);
  ASSERT_EQ(on_folders.status, 0) << on_folders.out << on_folders.err;

  const std::vector<std::string> made = images();
  ASSERT_GE(made.size(), 2u);
  // With the folder after the last image absent, the folder run used no more disks than the image
  // run; the loop below compares those it did use.
  ASSERT_FALSE(fs::exists(work_ / ("folders/" + std::to_string(made.size() + 1))));
  for (std::size_t n = 1; n <= made.size(); ++n) {
    SCOPED_TRACE("disk " + std::to_string(n));
    EXPECT_EQ(image_tools::fsck_faults(made[n - 1]), std::vector<std::string>{});
    const std::string folder = work_ / ("folders/" + std::to_string(n));
    std::vector<Listed> in_folder;
    for (const std::string& name : pty::list_dir(folder)) {
      const pty::LocalTime when = pty::mtime(folder + "/" + name);
      // Seconds are dropped because mdir lists times only to the minute. The index is not removed
      // from either side here, so it must match like any other file.
      in_folder.push_back(
          {name, fs::file_size(folder + "/" + name),
           image_tools::minute_of(when.year, when.month, when.day, when.hour, when.minute)});
    }
    std::optional<std::vector<Listed>> in_image = image_tools::mdir_files(made[n - 1], "");
    ASSERT_TRUE(in_image.has_value());
    std::sort(in_folder.begin(), in_folder.end());
    std::sort(in_image->begin(), in_image->end());
    EXPECT_EQ(*in_image, in_folder);
    for (const Listed& file : in_folder)
      EXPECT_TRUE(image_tools::mcopy_out(made[n - 1], file.name) ==
                  pty::read_file(folder + "/" + file.name))
          << file.name;
  }
}

// Covers the two ways a disk can fill up: by clusters, with one file of exactly 2847 of them, and
// by root entries, with files so small that space does not run out first.
TEST_F(ImageDrivesTest, AFileThatFillsTheDiskAndARootFullToItsLastEntry) {
  add("FULL.DAT", fd1440_capacity, 1);
  // More small files than an fd1440 root has entries (224).
  for (int n = 1; n <= 240; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "S%03d.TXT", n);
    add(name, 100, static_cast<unsigned>(n + 1));
  }
  const pty::PlainRun made = run({"N", "A:", "C:\\*.*"}, image_pattern());
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  const std::vector<IndexLine> index = expect_set_as_indexed("");
  EXPECT_EQ(index.size(), 241u);
  const std::vector<std::string> made_images = images();
  // FULL.DAT takes the first disk and 224 small files the second, so the other 16 and the index
  // need a third.
  ASSERT_GE(made_images.size(), 3u);
  const std::optional<std::vector<Listed>> first = image_tools::mdir_files(made_images[0], "");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->size(), 1u);
  // The space before the 0 keeps a larger number that merely ends in 0 from matching.
  EXPECT_NE(image_tools::run_command("mdir -i " + image_tools::quoted(made_images[0]))
                .out.find(" 0 bytes free"),
            std::string::npos);
  // The second disk's root takes small files to its last entry.
  const std::optional<std::vector<Listed>> second = image_tools::mdir_files(made_images[1], "");
  ASSERT_TRUE(second.has_value());
  // The names are upper case and fit 8.3, so each needs a single directory entry. Names that need
  // long-name entries would use up the root with fewer files.
  EXPECT_EQ(second->size(), 224u);
}

// Starts over from a blank image for each value of nth and kills the program at that write into
// the image, moving on by one until a run gets through alive. Every point at which a run can be
// cut off is thus tried once.
TEST_F(ImageDrivesTest, AKillAtAnyWriteIntoTheImageLeavesAtMostLostClustersTheNextRunFrees) {
  if (const std::string why = traced::unavailable(); !why.empty())
    GTEST_SKIP() << why;
  add("BIG.DAT", 20000, 1);
  add("Mid.Txt", 7000, 2);
  add("small.txt", 3000, 3);
  const std::string fresh = work_ / "fresh.img";
  ASSERT_TRUE(image_tools::make_floppy(fresh, 1440));
  const std::string drive = work_ / "fd.img";
  bool ran_to_end = false;
  int kills = 0;
  // The limit of 200 only keeps a program that never finishes from looping forever; reaching it
  // fails the ran_to_end check after the loop.
  for (int nth = 1; nth <= 200 && !ran_to_end; ++nth) {
    SCOPED_TRACE("killed at write " + std::to_string(nth));
    fs::copy_file(fresh, drive, fs::copy_options::overwrite_existing);
    pty::Options options;
    options.binary = std::string(traced::strace);
    // -P narrows the count to calls on the image, so writes to the screen do not use up numbers,
    // and -f follows child processes. The trace itself goes to /dev/null to keep it out of the
    // output that is searched for $End.
    options.args = {"-f",
                    "-o",
                    "/dev/null",
                    "-P",
                    drive,
                    "-e",
                    "trace=pwrite64,write",
                    "-e",
                    "inject=pwrite64,write:signal=SIGKILL:when=" + std::to_string(nth),
                    pty::dspan_binary(),
                    "N",
                    "A:",
                    "C:\\*.*"};
    // Leak detection is turned off because LeakSanitizer does not work in a process that is being
    // traced, and its failure would spoil the exit status.
    options.env = {{"DSPAN_DRIVE_A", drive},
                   {"DSPAN_DRIVE_C", sources_.path()},
                   {"ASAN_OPTIONS", "detect_leaks=0"}};
    const pty::PlainRun killed = pty::run_without_terminal(options, "\r\r\r");
    // Once nth exceeds the number of writes, no signal is sent and the program ends normally. That
    // last image is the one checked after the loop.
    ran_to_end = killed.status == 0 && killed.out.find("$End") != std::string::npos;
    kills += ran_to_end ? 0 : 1;
    EXPECT_EQ(image_tools::fsck_faults(drive, true), std::vector<std::string>{});
    // Every name on the image is a whole copy, and every index line tells the truth.
    const std::optional<std::vector<Listed>> listed = image_tools::mdir_files(drive, "");
    ASSERT_TRUE(listed.has_value());
    for (const Listed& file : *listed) {
      if (file.name != index_name) {
        EXPECT_TRUE(image_tools::mcopy_out(drive, file.name) == contents_[file.name]) << file.name;
      }
    }
    if (const std::optional<std::string> text =
            image_tools::mcopy_out(drive, std::string(index_name))) {
      // Only one direction is required: whatever the index lists must be on the image with the
      // same name, size and minute. A copy the index does not list yet is allowed, since the kill
      // may fall between the two.
      for (const IndexLine& line : image_tools::index_lines(*text))
        EXPECT_NE(std::find(listed->begin(), listed->end(), line.file), listed->end())
            << line.file.name;
    }
    // The next run on the image gives the lost clusters back.
    run({"A:"}, drive, "\r\x1b\x1b", "", pty::verify_binary());
    // Stricter than the check right after the kill: by now lost clusters count as faults too. The
    // status of the verify run is not looked at, because a set cut short may rightly be reported
    // as incomplete.
    EXPECT_EQ(image_tools::fsck_faults(drive), std::vector<std::string>{});
  }
  EXPECT_TRUE(ran_to_end);
  // Every write of the copies and of the index was one to be killed at.
  EXPECT_GE(kills, 4);
  const std::optional<std::vector<Listed>> whole = image_tools::mdir_files(drive, "");
  ASSERT_TRUE(whole.has_value());
  // The three sources and the index.
  EXPECT_EQ(whole->size(), 4u);
}

// Each case puts a different unusable image in place of disk 1, then runs both dspan and verify on
// it. Both must exit with 1, name the image and the reason, and leave every byte as it was.
TEST_F(ImageDrivesTest, AnImageItCannotUseIsNotReadyWithItsReasonAndIsNeverWritten) {
  add("A.DAT", 3000, 1);
  const std::string good = work_ / "good.img";
  ASSERT_TRUE(image_tools::make_floppy(good, 1440));
  struct Case {
    std::string name;
    std::string reason;
  };
  const Case cases[] = {
      {"zeros", "not a FAT12 or FAT16 filesystem"},
      {"truncated", "the image is shorter than its filesystem"},
      {"looped", "the filesystem is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that the directory listing at the end can show that no further
    // image was made to get past the bad one.
    fs::remove_all(work_ / "img");
    fs::create_directories(work_ / "img");
    const std::string disk = image(1);
    std::string bytes = pty::read_file(good);
    if (c.name == "zeros") {
      bytes.assign(bytes.size(), '\0');
    } else if (c.name == "truncated") {
      // Cuts the 1,474,560 bytes of the floppy to 100,000. The boot sector survives and still
      // describes the full size, so this gets further than the zeroed image.
      bytes.resize(100000);
    } else {
      // A file whose chain comes back to its own first cluster.
      ASSERT_TRUE(image_tools::make_floppy(disk, 1440));
      // 3000 bytes need six clusters of 512, enough for a chain that can be bent back in its
      // middle.
      pty::write_file(work_ / "x", std::string(3000, 'x'));
      ASSERT_EQ(image_tools::run_command("mcopy -i " + image_tools::quoted(disk) + " " +
                                         image_tools::quoted(work_ / "x") + " ::X")
                    .status,
                0);
      bytes = pty::read_file(disk);
      // Its clusters are 2 to 7; cluster 4's FAT12 entry, byte 6 and the low half of byte 7
      // of the table, points back to 2, in both copies of the table (9 sectors each).
      for (const std::size_t table : {std::size_t{512}, std::size_t{512 + 9 * 512}}) {
        bytes[table + 6] = 0x02;
        // Entry 4 is 12 bits long: its low eight are byte 6 and its high four the low half of byte
        // 7, so 0x02 and a zero half make it 2. The mask keeps the upper half, which belongs to
        // entry 5. The chain then runs 2, 3, 4, 2.
        bytes[table + 7] = static_cast<char>(bytes[table + 7] & 0xF0);
      }
    }
    pty::write_file(disk, bytes);
    for (const std::string& binary : {std::string(), pty::verify_binary()}) {
      std::vector<std::string> args = {"N", "A:", "C:\\*.*"};
      if (!binary.empty())
        args = {"A:"};
      const pty::PlainRun refused = run(args, image_pattern(), "", "fd1440", binary);
      EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
      EXPECT_NE(refused.err.find("disk 1 (" + disk + ") is not ready: " + c.reason),
                std::string::npos)
          << refused.err;
      EXPECT_TRUE(pty::read_file(disk) == bytes) << "the image was written";
      EXPECT_EQ(pty::list_dir(work_ / "img"), std::vector<std::string>{"disk01.img"});
    }
  }
}

TEST_F(ImageDrivesTest, ADeclaredSizeMustAgreeWithTheImage) {
  add("A.DAT", 3000, 1);
  const std::string drive = work_ / "fd720.img";
  ASSERT_TRUE(image_tools::make_floppy(drive, 720));
  const std::string before = pty::read_file(drive);
  const pty::PlainRun refused = run({"N", "A:", "C:\\*.*"}, drive, "\r\r", "fd1440");
  EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
  EXPECT_NE(refused.err.find("dspan: DSPAN_DRIVE_A_SIZE is fd1440, but " + drive),
            std::string::npos)
      << refused.err;
  EXPECT_TRUE(pty::read_file(drive) == before) << "the image was written";
  // Both the matching size and no declared size must be accepted. The image is not remade in
  // between, so the second run makes its set on a disk that already holds the first one's.
  for (const std::string size : {"fd720", ""}) {
    SCOPED_TRACE("size " + size);
    const pty::PlainRun made = run({"N", "A:", "C:\\*.*"}, drive, "\r\r", size);
    EXPECT_EQ(made.status, 0) << made.out << made.err;
    EXPECT_EQ(image_tools::fsck_faults(drive), std::vector<std::string>{});
    EXPECT_TRUE(image_tools::mcopy_out(drive, "A.DAT") == contents_["A.DAT"]);
  }
}

TEST_F(ImageDrivesTest, AReadOnlyDeviceIsAFailedWriteWithItsReasonAndAWritableOneTakesTheSet) {
  add("A.DAT", 3000, 1);
  const std::string backing = work_ / "fd.img";
  ASSERT_TRUE(image_tools::make_floppy(backing, 1440));
  const std::string before = pty::read_file(backing);
  // Read-only comes first: its check needs the backing file still as it was made, and the writable
  // run then starts from that same blank image.
  for (const bool read_only : {true, false}) {
    SCOPED_TRACE(read_only ? "read-only" : "writable");
    const image_tools::Command attached =
        image_tools::run_command(std::string("losetup -f --show ") + (read_only ? "-r " : "") +
                                 image_tools::quoted(backing));
    // Attaching a loop device usually needs root, so a failure here skips the test instead of
    // failing it.
    if (attached.status != 0)
      GTEST_SKIP() << "no loop device here: " << attached.out;
    const std::string device =
        image_tools::trimmed(attached.out.substr(0, attached.out.find('\n')));
    const pty::PlainRun ran = run({"N", "A:", "C:\\*.*"}, device, "\r\r\r\x1b\x1b", "fd1440");
    // Detached before anything is checked, so the device is not left behind and the backing file
    // is read only after the program and the device are done with it.
    image_tools::run_command("losetup -d " + image_tools::quoted(device));
    if (read_only) {
      EXPECT_NE(ran.status, 0) << ran.out << ran.err;
      EXPECT_TRUE(pty::read_file(backing) == before) << "the image was written";
    } else {
      EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
      EXPECT_EQ(image_tools::fsck_faults(backing), std::vector<std::string>{});
      EXPECT_TRUE(image_tools::mcopy_out(backing, "A.DAT") == contents_["A.DAT"]);
    }
  }
}

}  // namespace
