// Simulated media as a user sets them up: sizes and floppy formats of the disk in the drive.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/fault_fixture.h"
#include "harness/set_run.h"
#include "pty/temp_tree.h"

namespace {

using set_run::Environment;
using set_run::SetRun;

class MediaTest : public set_run::SetTest {};

TEST_F(MediaTest, AMalformedSizeStopsTheRunBeforeAnythingChanges) {
  struct Case {
    const char* variable;
    const char* value;
  };
  const Case cases[] = {
      {"DSPAN_DRIVE_A_SIZE", "720KB"},
      {"DSPAN_DRIVE_A_SIZE", "-1"},
      {"DSPAN_DRIVE_A_SIZE", " 720K"},
      {"DSPAN_DRIVE_A_SIZE", "0x400"},
      {"DSPAN_DRIVE_A_SIZE", "99999999999999999999"},
      {"DSPAN_DRIVE_A_SIZE", "17179869184G"},
      // A drive the run does not write to is checked too: the user meant it for something.
      {"DSPAN_DRIVE_B_SIZE", "1.44M"},
  };
  add("A.DAT", 3000);
  pty::write_file(on_disk(1, "OLD.TXT"), "kept");
  disks_.insert(1);
  const auto disk_before = set_run::disk_tree(disks_.disk(1));
  const auto sources_before = set_run::disk_tree(sources_.path());
  for (const Case& c : cases) {
    const std::string size = std::string(c.variable) == "DSPAN_DRIVE_A_SIZE" ? c.value : "16K";
    const Environment more = {{"DSPAN_DRIVE_B", disks_.disk(2)}, {"DSPAN_DRIVE_B_SIZE", "16K"}};
    Environment env = more;
    if (std::string(c.variable) == "DSPAN_DRIVE_B_SIZE")
      env[1].second = c.value;
    for (const char* mode : {"N", "U", "L"}) {
      const pty::PlainRun run =
          set_run::run_plain(disks_, sources_.path(), {mode, "A:", "C:\\*.*"}, size, "\n\n\n", env);
      EXPECT_EQ(run.status, 1) << c.value << " " << mode << "\n" << run.out << run.err;
      EXPECT_NE(run.err.find(c.variable), std::string::npos) << c.value << ": " << run.err;
      EXPECT_EQ(run.out.find("/DSPAN:"), std::string::npos) << c.value << ": " << run.out;
      EXPECT_EQ(set_run::disk_tree(disks_.disk(1)), disk_before) << c.value << " " << mode;
      EXPECT_EQ(set_run::disk_tree(sources_.path()), sources_before) << c.value << " " << mode;
    }
  }
}

TEST_F(MediaTest, AnEmptySizeIsNoSize) {
  // Two files that a 16K medium could not hold together go on one disk of the host's space.
  add("A.DAT", 12 * 1024);
  add("B.DAT", 12 * 1024);
  set_run::SetRun& run = run_session("N", {"C:\\*.*"}, "", "");
  EXPECT_EQ(run.asked, std::vector<int>{1});
  EXPECT_EQ(index_on(1).size(), 2u);
  EXPECT_TRUE(pty::file_exists(on_disk(1, "A.DAT")));
  EXPECT_TRUE(pty::file_exists(on_disk(1, "B.DAT")));
}

/// A chain of directories `depth` deep, each named "d", with `file_size` bytes at the bottom in
/// DEEP.BIN. Made and removed one level at a time: no host path reaches that deep.
class DeepChain {
 public:
  DeepChain(const std::string& base, int depth, std::size_t file_size)
      : base_(base), depth_(depth) {
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < depth && fd >= 0; ++level) {
      ::mkdirat(fd, "d", 0755);
      const int below = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
      ::close(fd);
      fd = below;
    }
    if (fd < 0)
      return;
    const int file = ::openat(fd, "DEEP.BIN", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string bytes(file_size, 'x');
    made_ = file >= 0 &&
            ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(file);
    ::close(fd);
  }
  ~DeepChain() {
    int fd = ::open(base_.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < depth_ && fd >= 0; ++level) {
      const int below = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
      ::close(fd);
      fd = below;
    }
    if (fd < 0)
      return;
    ::unlinkat(fd, "DEEP.BIN", 0);
    for (int level = 0; level < depth_; ++level) {
      const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
      ::close(fd);
      fd = up;
      ::unlinkat(fd, "d", AT_REMOVEDIR);
    }
    ::close(fd);
  }
  DeepChain(const DeepChain&) = delete;
  DeepChain& operator=(const DeepChain&) = delete;
  bool made() const { return made_; }

 private:
  std::string base_;
  int depth_;
  bool made_ = false;
};

/// Every disk request answered with that disk and Enter, any other box with Escape; the disks
/// asked for.
std::vector<int> answer_disk_requests(SetRun& run, pty::DiskSet& disks) {
  std::vector<int> asked;
  while (run.wait_for_key()) {
    const int disk = run.disk_asked();
    if (disk == 0) {
      run.press(set_run::escape);
      continue;
    }
    asked.push_back(disk);
    disks.insert(disk);
    run.press(set_run::enter);
  }
  return asked;
}

TEST_F(MediaTest, EveryFileOfADeepTreeIsCountedWhateverTheDescriptorLimit) {
  struct Case {
    int depth;
    const char* open_files;  // the limit the run is given, empty for the usual one
  };
  const Case cases[] = {{20000, ""}, {60, "16"}};
  add("A.DAT", 10 * 1024);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + " levels, limit " + c.open_files);
    for (int disk = 1; disk <= 2; ++disk)
      for (const std::string& name : pty::list_dir(disks_.disk(disk)))
        if (name != "TREE")
          ::unlink(on_disk(disk, name).c_str());
    // A tree on a filesystem of its own goes away at once when the test ends; on the disk's own
    // filesystem the 20,000 directories take seconds to remove.
    const std::string tree = on_disk(1, "TREE");
    std::filesystem::create_directories(tree);
    fault::TmpfsMount quick(tree, "size=200m,nr_inodes=100k");
    // 8K of the 16K medium are taken at the bottom of the tree: the 10K file needs disk 2.
    DeepChain chain(tree, c.depth, 8 * 1024);
    ASSERT_TRUE(chain.made());
    pty::Options options =
        set_run::set_options(disks_, sources_.path(), {"N", "A:", "C:\\*.*"}, "16K", {});
    if (*c.open_files != '\0') {
      options.binary = "/usr/bin/prlimit";
      options.args.insert(options.args.begin(),
                          {std::string("--nofile=") + c.open_files, pty::dspan_binary()});
    }
    SetRun run(disks_, options);
    EXPECT_EQ(answer_disk_requests(run, disks_), (std::vector<int>{1, 2}));
    EXPECT_EQ(run.session().wait_exit(), 0) << run.session().screen_text();
    EXPECT_FALSE(pty::file_exists(on_disk(1, "A.DAT")));
    EXPECT_TRUE(pty::file_exists(on_disk(2, "A.DAT")));
  }
}

TEST_F(MediaTest, AMediumThatCannotBeWalkedWholeIsNotReady) {
  const std::string strace = "/usr/bin/strace";
  if (::access(strace.c_str(), X_OK) != 0)
    GTEST_SKIP() << "strace is not installed; it makes one directory of the disk unreadable";
  // Half the disk is taken in a folder the walk cannot read: no figure for the disk is true.
  pty::write_sized_file(on_disk(1, "HIDDEN/TAKEN.BIN"), 8 * 1024);
  add("A.DAT", 10 * 1024);
  pty::Options options = set_run::set_options(disks_, sources_.path(), {"N", "A:", "C:\\*.*"},
                                              "16K", {{"ASAN_OPTIONS", "detect_leaks=0"}});
  options.binary = strace;
  options.args.insert(options.args.begin(), {"-f", "-qq", "-o", "/dev/null", "-P",
                                             on_disk(1, "HIDDEN"), "-e", "trace=getdents64", "-e",
                                             "inject=getdents64:error=EIO", pty::dspan_binary()});
  SetRun run(disks_, options);
  ASSERT_TRUE(run.wait_for_key());
  ASSERT_EQ(run.disk_asked(), 1);
  run.insert_and_press(1);
  ASSERT_TRUE(run.wait_for_key()) << run.session().screen_text();
  EXPECT_TRUE(run.prompts("Drive A: is not ready")) << run.session().screen_text();
  run.press(set_run::escape);
  EXPECT_EQ(run.session().wait_exit(), 0);
  EXPECT_TRUE(run.wrote_line("/DSPAN: User invoked abort")) << run.session().output();
  EXPECT_FALSE(pty::file_exists(on_disk(1, "A.DAT")));
}

}  // namespace

TEST_F(MediaTest, ARealDiskWhoseRootIsFullTakesNothingMoreAndTheNextDiskDoes) {
  const std::string strace = "/usr/bin/strace";
  if (::access(strace.c_str(), X_OK) != 0)
    GTEST_SKIP() << "strace is not installed; it gives the answers of a full FAT root";
  // A FAT disk's full root refuses a new file, or the renaming of a finished file to a name it
  // has no entry for, as a full disk: ENOSPC. Given once, on the first disk. FAT makes no
  // unnamed files: every file is written under the unfinished name.
  struct Case {
    const char* what;
    const char* calls;
    const char* when;  ///< which of those calls on a file being written is refused
    std::vector<std::string> on_disk_1;
    std::vector<std::string> on_disk_2;
    std::string files_disk;  ///< the disk column of the index's lines
  };
  const std::string rename_calls = "rename,renameat,renameat2";
  const Case cases[] = {
      {"the copy's creation", "openat", "1", {}, {"A.DAT", "B.DAT", "DSPAN.$$$"}, "  2"},
      {"the finished copy's renaming",
       rename_calls.c_str(),
       "1",
       {},
       {"A.DAT", "B.DAT", "DSPAN.$$$"},
       "  2"},
      {"the finished index's renaming",
       rename_calls.c_str(),
       "3",
       {"A.DAT", "B.DAT"},
       {"DSPAN.$$$"},
       "  1"},
  };
  add("A.DAT", 3000);
  add("B.DAT", 2000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int disk = 1; disk <= 2; ++disk)
      for (const std::string& name : pty::list_dir(disks_.disk(disk)))
        ::unlink(on_disk(disk, name).c_str());
    pty::Options options =
        set_run::set_options(disks_, sources_.path(), {"N", "A:", "C:\\*.*"}, "",
                             {{"ASAN_OPTIONS", "detect_leaks=0"},
                              {std::string(pty::without_unnamed_files_variable), "1"}});
    options.binary = strace;
    options.args.insert(
        options.args.begin(),
        {"-f", "-qq", "-o", "/dev/null", "-P", disks_.drive_root() + "/DSPAN-PARTIAL.$$$", "-e",
         std::string("trace=") + c.calls, "-e",
         std::string("inject=") + c.calls + ":error=ENOSPC:when=" + c.when, pty::dspan_binary()});
    SetRun run(disks_, options);
    EXPECT_EQ(run.run_to_end(), 0) << run.session().screen_text();
    EXPECT_TRUE(run.wrote_line("/DSPAN: $End")) << run.session().output();
    EXPECT_EQ(run.asked, (std::vector<int>{1, 2}));
    EXPECT_EQ(pty::list_dir(disks_.disk(1)), c.on_disk_1);
    EXPECT_EQ(pty::list_dir(disks_.disk(2)), c.on_disk_2);
    const std::vector<std::string> lines = index_on(2);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
      EXPECT_EQ(line.substr(line.size() - 3), c.files_disk) << line;
  }
}
