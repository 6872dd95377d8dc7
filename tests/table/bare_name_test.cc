/*
 * Holds bare_name to the base and extension that dos::split_path gives over a list of awkward
 * paths, and checks that its result points into the caller's characters instead of a copy.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dos/disk/paths.h"
#include "table/bare_name.h"

namespace {

TEST(BareName, IsTheBaseAndExtensionTheFullSplitGives) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after an embedded NUL; a plain literal would end there.
  const std::string paths[] = {
      "",
      "README",
      "README.TXT",
      "src/F0000001.DAT",
      "src\\F0000001.DAT",
      "C:\\TEMP\\A.B",
      "C:A.B",
      "C:",
      "\\:A.B",
      "/:A.B",
      "a:b:\\c.d",
      "dir/",
      "dir\\sub/",
      "/abs/path.tar.gz",
      ".hidden",
      "x/.",
      "..",
      "A.B\0C\\D"s,
      "\0A.B"s,
      "deep/er/still\\NAME.EXT",
  };
  for (const std::string& path : paths) {
    const dos::PathParts parts = dos::split_path(path);
    EXPECT_EQ(bare_name(path), parts.base + parts.extension) << path;
  }
}

TEST(BareName, IsAViewIntoThePath) {
  const std::string_view path = "C:\\TEMP\\NAME.EXT";
  const std::string_view name = bare_name(path);
  // "C:\TEMP\" is 8 characters long, so the name starts at offset 8.
  EXPECT_EQ(name.data(), path.data() + 8);
  EXPECT_EQ(name, "NAME.EXT");
}

}  // namespace
