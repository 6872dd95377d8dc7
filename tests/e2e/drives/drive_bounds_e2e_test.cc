// A set never reaches off its disk: a destination through a symbolic link on the disk is not
// written, and ".." stops at the drive root, as on DOS.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "harness/set_run.h"
#include "pty/temp_tree.h"

namespace {

using Names = std::vector<std::string>;
using Tree = std::vector<std::pair<std::string, std::string>>;

/// The names of a tree, for a report that does not dump every file's bytes.
std::string names_in(const Tree& tree) {
  std::string names;
  for (const auto& entry : tree)
    names += entry.first + " ";
  return names;
}

class DriveBoundsTest : public set_run::SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    add("NOTE.TXT", 700);
    add("BIG.DAT", 3000);
    disks_.insert(1);
  }

  /// A run with no terminal in `mode` to `destination`, every key Enter.
  pty::PlainRun run_to(std::string_view mode, std::string_view destination) {
    return set_run::run_plain(disks_, sources_.path(),
                              {std::string(mode), std::string(destination), "C:\\*.*"}, "16K",
                              std::string(8, '\r'));
  }

  /// The directory that holds the disks and the drive's link.
  std::string disk_set_folder() const {
    return std::filesystem::path(disks_.disk(1)).parent_path().string();
  }

  pty::TempDir outside_;
};

/// A destination whose way on the disk goes through a link to a folder off the disk.
struct LinkedCase {
  std::string_view name;
  std::string_view destination;
  std::string_view link;         ///< on disk 1, to the outside folder
  std::string_view outside_dir;  ///< made in the outside folder first
};

TEST_F(DriveBoundsTest, NothingIsWrittenThroughALinkOnTheDisk) {
  const LinkedCase cases[] = {
      {"the destination is a link", "A:\\SAVE", "SAVE", ""},
      {"a directory on the way is a link", "A:\\SUB\\SAVE", "SUB", "SAVE"},
      {"the way comes back through a link", "A:\\SUB\\..\\SUB\\SAVE", "SUB", "SAVE"},
  };
  for (const LinkedCase& c : cases) {
    SCOPED_TRACE(c.name);
    pty::TempDir outside;
    if (!c.outside_dir.empty())
      std::filesystem::create_directories(outside / c.outside_dir);
    const std::string link = on_disk(1, c.link);
    ASSERT_EQ(::symlink(outside.path().c_str(), link.c_str()), 0);
    const Tree before = set_run::disk_tree(outside.path());

    const pty::PlainRun run = run_to("N", c.destination);
    const Tree after = set_run::disk_tree(outside.path());
    EXPECT_TRUE(after == before) << "outside the disk now: " << names_in(after) << run.err;
    EXPECT_EQ(run.out.find("/DSPAN: $End"), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    std::filesystem::remove(link);
  }
}

TEST_F(DriveBoundsTest, UpdateThroughALinkDeletesAndRenamesNothingOffTheDisk) {
  // A set made in A:\SAVE, whose folder then moves off the disk and is linked back: the update
  // reads the index there but may neither remove it nor delete or rename an outdated copy.
  std::filesystem::create_directories(on_disk(1, "SAVE"));
  const pty::PlainRun first = run_to("N", "A:\\SAVE");
  ASSERT_NE(first.out.find("/DSPAN: $End"), std::string::npos) << first.out << first.err;
  const std::string moved = outside_ / "SAVE";
  std::filesystem::rename(on_disk(1, "SAVE"), moved);
  ASSERT_EQ(::symlink(moved.c_str(), on_disk(1, "SAVE").c_str()), 0);
  add("NOTE.TXT", 800, {1992, 8, 27, 9, 7, 0}, 2);
  const Tree before = set_run::disk_tree(outside_.path());
  ASSERT_EQ(before.size(), 4u);

  for (const std::string_view answers : {"\r\r\r\r\r\r", "\r\rR\r\r\r"}) {
    const pty::PlainRun run =
        set_run::run_plain(disks_, sources_.path(), {"U", "A:\\SAVE", "C:\\*.*"}, "16K", answers);
    const Tree after = set_run::disk_tree(outside_.path());
    EXPECT_TRUE(after == before) << "outside the disk now: " << names_in(after) << run.err;
    EXPECT_EQ(run.out.find("/DSPAN: $End"), std::string::npos) << run.out;
  }
}

TEST_F(DriveBoundsTest, ParentOfTheRootIsTheRoot) {
  // A name of this test's own, so that finding it two levels up cannot be another test's file.
  const std::string folder = disk_set_folder();
  const std::string own = folder.substr(folder.size() - 6) + ".DAT";
  add(own, 100);
  const std::string above = std::filesystem::path(folder).parent_path().string();
  const Names set_folder = pty::list_dir(folder);
  Names copies = {"BIG.DAT", "DSPAN.$$$", "NOTE.TXT", own};
  std::sort(copies.begin(), copies.end());
  for (const std::string_view destination : {"A:\\..", "A:\\..\\..", "A:..\\.\\..\\"}) {
    SCOPED_TRACE(destination);
    const pty::PlainRun run = run_to("N", destination);
    EXPECT_NE(run.out.find("/DSPAN: $End"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(pty::list_dir(disks_.disk(1)), copies);
    EXPECT_EQ(index_on(1).size(), 3u);
    EXPECT_EQ(pty::list_dir(folder), set_folder);
    EXPECT_FALSE(pty::file_exists(above + "/" + own)) << "written two levels above the root";
    for (const std::string& name : pty::list_dir(disks_.disk(1)))
      std::filesystem::remove(disks_.disk(1) + "/" + name);
  }
}

}  // namespace
