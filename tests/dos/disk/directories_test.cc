/*
 * Runs make_directories on a table of DOS paths, each against a fresh root that holds a directory,
 * a file and a link to a second temporary directory. After each call it compares the result, looks
 * for the directories expected, and checks that the link's target, the file and the place above
 * the root were left alone.
 */
#include "dos/disk/directories.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dos/disk/drives.h"
#include "dos/disk/find.h"
#include "dos/host/drive_mapping.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

// Uses lstat rather than stat, so that a link to a directory is not taken for a directory that was
// made.
bool is_directory(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(MakeDirectories, MakesWhatIsMissingNeverThroughALinkNorAboveTheRoot) {
  const struct {
    std::string what;
    std::string dos_path;
    int result;
    std::string made;  ///< below the root, empty when nothing is to be there
  } cases[] = {
      {"one level", "G:\\SAVE", 0, "SAVE"},
      {"with its parents", "g:\\SAVE\\A\\B", 0, "SAVE/A/B"},
      {"forward slashes and no backslash after the drive", "G:SAVE/A", 0, "SAVE/A"},
      {"already there", "G:\\THERE", 0, "THERE"},
      {"dots taken by name", "G:\\..\\..\\X\\.\\Y\\..\\Z", 0, "X/Z"},
      {"the root itself", "G:\\", 0, ""},
      {"a file holds the name", "G:\\FILE\\SUB", dos::error::file_exists, ""},
      {"a link holds the name", "G:\\LINK\\SUB", dos::error::file_exists, ""},
      {"a name the host cannot hold", "G:\\" + std::string(300, 'N'), dos::error::path_not_found,
       ""},
      {"no such drive", "Q:\\SAVE", dos::error::invalid_drive, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pty::TempDir outside;
    pty::TempDir root;
    const test_support::ScopedEnv drive("DSPAN_DRIVE_G", root.path());
    const test_support::ScopedEnv none("DSPAN_DRIVE_Q", std::nullopt);
    std::filesystem::create_directory(root / "THERE");
    pty::write_file(root / "FILE", "a file");
    ASSERT_EQ(::symlink(outside.path().c_str(), (root / "LINK").c_str()), 0);

    // For `G:\..\..\X\.\Y\..\Z` the leading `..` stop at the root, `.` drops out and Y is
    // cancelled by the `..` after it, which leaves X/Z.
    EXPECT_EQ(dos::make_directories(c.dos_path), c.result);
    if (!c.made.empty()) {
      EXPECT_TRUE(is_directory(root / c.made)) << root / c.made;
    }
    // Nothing went through the link, above the root or in place of the file.
    EXPECT_TRUE(pty::list_dir(outside.path()).empty());
    EXPECT_EQ(pty::read_file(root / "FILE"), "a file");
    EXPECT_FALSE(std::filesystem::exists(root.path() + "/../X"));
  }
}

}  // namespace
