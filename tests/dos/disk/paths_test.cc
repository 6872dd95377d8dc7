/*
 * Checks taking a DOS path apart, putting it together and finding where its last component starts.
 * Tables of paths drive the checks, and each failure prints the path concerned. The round trip
 * ties split_path() to make_path(). Slash and backslash both count as separators throughout.
 */
#include "dos/disk/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The path is a string_view so that a row can carry a NUL and bytes after it.
struct SplitCase {
  std::string_view path;
  const char* drive;
  const char* directory;
  const char* base;
  const char* extension;
};

TEST(SplitPath, TakesDriveDirectoryBaseAndExtension) {
  using namespace std::string_view_literals;
  // Only a dot in the last component starts an extension, and the last one wins: A.B\FILE has
  // none, lib.tar.gz gives .gz. The row with the sv suffix keeps its bytes past the NUL, so it
  // shows that splitting stops there.
  const SplitCase cases[] = {
      {"C:\\TEMP\\README.TXT", "C:", "\\TEMP\\", "README", ".TXT"},
      {"A:X", "A:", "", "X", ""},
      {"..\\SRC\\MAIN.C", "", "..\\SRC\\", "MAIN", ".C"},
      {"C:\\A.B\\FILE", "C:", "\\A.B\\", "FILE", ""},
      {"a:/src/lib.tar.gz", "a:", "/src/", "lib.tar", ".gz"},
      {"C:", "C:", "", "", ""},
      {"NAME.EXT\0C:\\IGNORED\\X.Y"sv, "", "", "NAME", ".EXT"},
      {"", "", "", "", ""},
  };
  for (const SplitCase& c : cases) {
    const dos::PathParts parts = dos::split_path(c.path);
    EXPECT_EQ(parts.drive, c.drive) << c.path;
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.base, c.base) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

TEST(SplitPath, CutsEachPartTo255Characters) {
  // The directory has 302 characters; the cut at 255 keeps the leading backslash and 254 Ds and
  // loses the closing one. The extension likewise keeps its dot and 254 Es.
  const std::string directory = "\\" + std::string(300, 'D') + "\\";
  const std::string base(300, 'B');
  const std::string extension = "." + std::string(300, 'E');
  const dos::PathParts parts = dos::split_path("C:" + directory + base + extension);
  EXPECT_EQ(parts.directory, directory.substr(0, 255));
  EXPECT_EQ(parts.base, base.substr(0, 255));
  EXPECT_EQ(parts.extension, extension.substr(0, 255));
}

struct MakeCase {
  const char* drive;
  const char* directory;
  const char* base;
  const char* extension;
  const char* path;
};

TEST(MakePath, AddsColonSeparatorAndDotWhereMissing) {
  // An added separator is a backslash, but one already there stays as it is, as in SUB/. An empty
  // directory or extension adds nothing.
  const MakeCase cases[] = {
      {"C:", "\\TEMP", "X", "TXT", "C:\\TEMP\\X.TXT"}, {"", "", "X", ".TXT", "X.TXT"},
      {"C", "\\TEMP\\", "X", "", "C:\\TEMP\\X"},       {"A:", "SUB/", "NAME", ".C", "A:SUB/NAME.C"},
      {"", "..", "MAIN", "C", "..\\MAIN.C"},
  };
  for (const MakeCase& c : cases) {
    EXPECT_EQ(dos::make_path(c.drive, c.directory, c.base, c.extension), c.path) << c.path;
  }
}

TEST(MakePath, GivesBackWhatSplitPathTookApart) {
  // Split parts keep their own colon, separator and dot, so make_path() has nothing to add.
  const char* paths[] = {"C:\\TEMP\\README.TXT", "A:X", "..\\SRC\\MAIN.C", "C:\\A.B\\FILE"};
  for (const char* path : paths) {
    const dos::PathParts parts = dos::split_path(path);
    EXPECT_EQ(dos::make_path(parts.drive, parts.directory, parts.base, parts.extension), path);
  }
}

TEST(LastComponentStart, IsAfterTheLastSeparatorOrTheDrive) {
  // In C:\TEMP\*.GIF the last separator is at index 7, so the start is 8. With no separator it is
  // 0, or 2 after a drive.
  const struct {
    std::string_view path;
    std::size_t start;
  } cases[] = {
      {"", 0},       {"README", 0},     {"C:", 2},
      {"C:*.*", 2},  {"C:\\", 3},       {"C:\\TEMP\\*.GIF", 8},
      {"a/b\\c", 4}, {"\\ROOT.TXT", 1}, {"C:\\LONG NAME", 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dos::last_component_start(c.path), c.start) << c.path;
}

}  // namespace
