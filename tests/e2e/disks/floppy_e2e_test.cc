// Sets made on simulated floppies, checked against real FAT images of the same format made and
// filled by dosfstools and mtools: every disk of the set fits its image, and a disk the set
// left full is full on the image too.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harness/fat_tools.h"
#include "harness/set_run.h"
#include "pty/temp_tree.h"
#include "table/index_file.h"

namespace {

using fat_tools::run_tool;
using fat_tools::tool;

struct SetOnFloppies {
  const char* what;
  const char* format;       ///< the simulated medium
  const char* kilobytes;    ///< the same floppy for mkfs.fat
  const char* destination;  ///< A: or A:\SAVE
  std::vector<std::size_t> sizes;
};

std::vector<std::size_t> many(std::size_t count, std::size_t size) {
  return std::vector<std::size_t>(count, size);
}

class FloppyTest : public set_run::SetTest, public ::testing::WithParamInterface<SetOnFloppies> {
 protected:
  void SetUp() override {
    set_run::SetTest::SetUp();
    mkfs_ = tool({"/usr/sbin/mkfs.fat", "/sbin/mkfs.fat"});
    mcopy_ = tool({"/usr/bin/mcopy"});
    mmd_ = tool({"/usr/bin/mmd"});
    if (mkfs_.empty() || mcopy_.empty() || mmd_.empty())
      GTEST_SKIP() << "dosfstools and mtools are not installed (scripts/install-deps)";
    ::setenv("MTOOLS_SKIP_CHECK", "1", 1);
  }

  /// A fresh image of the floppy, with the destination's directory made when there is one.
  std::string fresh_image(const SetOnFloppies& set, int disk) {
    const std::string image = images_ / ("disk" + std::to_string(disk) + ".img");
    std::filesystem::remove(image);
    EXPECT_TRUE(run_tool({mkfs_, "-C", image, set.kilobytes})) << image;
    if (std::string_view(set.destination) != "A:") {
      EXPECT_TRUE(run_tool({mmd_, "-i", image, "::/SAVE"}));
    }
    return image;
  }

  /// Copies `files` into the image with one mcopy; whether every one of them went in.
  bool copy_to_image(const std::string& image, const std::vector<std::string>& files,
                     const SetOnFloppies& set) {
    std::vector<std::string> argv = {mcopy_, "-i", image};
    argv.insert(argv.end(), files.begin(), files.end());
    argv.push_back(std::string_view(set.destination) == "A:" ? "::/" : "::/SAVE/");
    return run_tool(argv).has_value();
  }

  /// The directory of disk `disk` the set's files go to.
  std::string folder(const SetOnFloppies& set, int disk) const {
    return std::string_view(set.destination) == "A:" ? disks_.disk(disk)
                                                     : disks_.disk(disk) + "/SAVE";
  }

  std::string mkfs_, mcopy_, mmd_;
  pty::TempDir images_;
};

const std::vector<std::size_t> assorted = {
    900 * 1024, 700 * 1024, 600 * 1024, 500 * 1024, 400 * 1024, 310 * 1024, 200 * 1024, 150 * 1024,
    100 * 1024, 61 * 1024,  30 * 1024,  10 * 1024,  5 * 1024,   1500,       700,        1};
const SetOnFloppies sets[] = {
    {"1.44 MB floppies by space", "fd1440", "1440", "A:", assorted},
    {"720K floppies by space",
     "fd720",
     "720",
     "A:",
     {500 * 1024, 400 * 1024, 350 * 1024, 300 * 1024, 200 * 1024, 120 * 1024, 90 * 1024, 40 * 1024,
      20 * 1024, 3000}},
    {"1.44 MB floppies in a directory", "fd1440", "1440", "A:\\SAVE", assorted},
    {"a directory of many files", "fd1440", "1440", "A:\\SAVE", many(300, 6000)},
    {"720K roots that run out of entries", "fd720", "720", "A:", many(130, 100)},
    {"a root full to its last entry", "fd720", "720", "A:", many(112, 100)},
    {"1.44 MB roots that run out of entries", "fd1440", "1440", "A:", many(250, 600)},
};

TEST_P(FloppyTest, EveryDiskOfASetFitsARealFloppyAndAFullOneIsFullThere) {
  const SetOnFloppies& set = GetParam();
  SCOPED_TRACE(set.what);
  // The destination directory is on every disk, as on floppies the user prepared.
  for (int disk = 1; disk <= 9; ++disk)
    if (std::string_view(set.destination) != "A:")
      std::filesystem::create_directories(disks_.disk(disk) + "/SAVE");
  for (std::size_t i = 0; i < set.sizes.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "F%03zu.DAT", i + 1);
    add(name, set.sizes[i], a_time, static_cast<unsigned>(i + 1));
  }
  run_.reset();
  run_.emplace(disks_, sources_.path(), std::vector<std::string>{"N", set.destination, "C:\\*.*"},
               set.format);
  ASSERT_EQ(run_->run_to_end(), 0) << run_->session().screen_text();
  ASSERT_TRUE(run_->wrote_line("/DSPAN: $End")) << run_->session().screen_text();
  const int last = *std::max_element(run_->asked.begin(), run_->asked.end());

  std::vector<std::vector<std::string>> on_disk(static_cast<std::size_t>(last + 1));
  std::size_t copied = 0;
  for (int disk = 1; disk <= last; ++disk) {
    on_disk[disk] = pty::list_dir(folder(set, disk));
    copied += on_disk[disk].size();
  }
  EXPECT_EQ(copied, set.sizes.size() + 1) << "every file and the index";
  // Nothing lost, and the index true: every file once, on the disk its line names.
  const std::vector<std::string> lines = set_run::index_lines(folder(set, last) + "/DSPAN.$$$");
  EXPECT_EQ(lines.size(), set.sizes.size());
  for (const std::string& line : lines) {
    const std::optional<IndexLine> entry = parse_index_line(line);
    ASSERT_TRUE(entry) << line;
    const std::string copy = folder(set, entry->disk) + "/" + entry->name;
    ASSERT_TRUE(pty::file_exists(copy)) << line;
    EXPECT_EQ(std::filesystem::file_size(copy), static_cast<std::uintmax_t>(entry->size)) << line;
  }

  for (int disk = 1; disk <= last; ++disk) {
    SCOPED_TRACE("disk " + std::to_string(disk));
    const std::string image = fresh_image(set, disk);
    std::vector<std::string> files;
    for (const std::string& name : on_disk[disk])
      files.push_back(folder(set, disk) + "/" + name);
    EXPECT_TRUE(copy_to_image(image, files, set)) << "the disk's files do not fit";
    // The smallest of the files the set put on later disks did not fit here, nor does it on
    // the image; the index counts only when no file came later.
    std::string smallest;
    std::uintmax_t smallest_size = 0;
    for (int later = disk + 1; later <= last; ++later) {
      for (const std::string& name : on_disk[later]) {
        const std::string path = folder(set, later) + "/" + name;
        const std::uintmax_t size = std::filesystem::file_size(path);
        const bool index = name == "DSPAN.$$$";
        if (smallest.empty() || (!index && (size < smallest_size || smallest.ends_with(".$$$")))) {
          smallest = path;
          smallest_size = size;
        }
      }
    }
    if (!smallest.empty()) {
      EXPECT_FALSE(copy_to_image(image, {smallest}, set)) << smallest << " fits as well";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, FloppyTest, ::testing::ValuesIn(sets));

// The README's recipe for floppy images: make the set on simulated floppies, put each disk into
// an image with `mcopy -m`, and the images hold the set as its index says, dates included.
TEST_F(FloppyTest, SetPutIntoImagesWithItsDatesIsFoundTrueByVerify) {
  add("BIG.DAT", 600 * 1024, a_time, 1);
  add("MID.DAT", 500 * 1024, {2003, 4, 5, 6, 7, 8}, 2);
  add("SMALL.DAT", 400 * 1024, {2011, 12, 31, 23, 59, 59}, 3);
  add("NOTE.TXT", 6, {2026, 1, 2, 3, 4, 5}, 4);
  run_session("N", {"C:\\*.*"}, "", "fd720");
  ASSERT_EQ(disks_with_index(3), std::vector<int>{3});

  // Each disk into its image and back out of it, so that the set's disks are what the images
  // hold; the copy and the way back both keep the files' dates.
  for (int disk = 1; disk <= 3; ++disk) {
    SCOPED_TRACE("disk " + std::to_string(disk));
    const std::string image = images_ / ("disk" + std::to_string(disk) + ".img");
    ASSERT_TRUE(run_tool({mkfs_, "-C", image, "720"}));
    std::vector<std::string> argv = {mcopy_, "-m", "-i", image};
    for (const std::string& name : pty::list_dir(disks_.disk(disk)))
      argv.push_back(on_disk(disk, name));
    argv.push_back("::/");
    ASSERT_TRUE(run_tool(argv));
    std::filesystem::remove_all(disks_.disk(disk));
    std::filesystem::create_directories(disks_.disk(disk));
    ASSERT_TRUE(run_tool({mcopy_, "-m", "-n", "-i", image, "::/*", disks_.disk(disk) + "/"}));
  }

  pty::Options options = set_run::set_options(disks_, sources_.path(), {"A:", "C:\\*.*"}, "", {});
  options.binary = pty::verify_binary();
  run_.reset();
  run_.emplace(disks_, std::move(options));
  EXPECT_EQ(run_->run_to_end(), 0) << run_->session().screen_text();
  const std::string screen = run_->session().screen_text();
  EXPECT_NE(screen.find("4 found as listed."), std::string::npos) << screen;
  EXPECT_NE(screen.find("0 reported."), std::string::npos) << screen;
  EXPECT_TRUE(run_->wrote_line("/DSPAN-VERIFY: $End")) << run_->session().output();
}

}  // namespace
