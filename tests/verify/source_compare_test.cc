/*
 * Runs the file comparison on real files in a temporary directory. One test gives it pairs of
 * contents and checks where the first difference is placed, the other gives it paths it cannot
 * read and checks which side is blamed. The caller lends both buffers, here of four bytes, so the
 * sixteen-byte sample spans four pieces.
 */
#include "verify/source_compare.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "pty/temp_tree.h"

namespace {

struct CompareCase {
  const char* name;
  std::string source;
  std::string copy;
  Comparison::Result result;
  // Counted from 1, with 0 for equal files. When one file ends early it is the position just past
  // the shorter one, so a 10-byte copy of the 16 bytes gives 11.
  std::uint64_t first_difference;
};

/// Pieces of 4 bytes, so that differences fall in the first, a later and the last piece.
TEST(SourceCompareTest, FindsTheFirstByteThatDiffersAcrossPieces) {
  const std::string same = "0123456789abcdef";
  const std::vector<CompareCase> cases = {
      {"the same", same, same, Comparison::Result::same, 0},
      {"both empty", "", "", Comparison::Result::same, 0},
      {"the first byte", same, "x" + same.substr(1), Comparison::Result::differs, 1},
      {"the first of the second piece", same, "0123x56789abcdef", Comparison::Result::differs, 5},
      {"the last byte", same, same.substr(0, 15) + "x", Comparison::Result::differs, 16},
      {"a copy cut short inside a piece", same, same.substr(0, 10), Comparison::Result::differs,
       11},
      {"a copy cut at a piece's end", same, same.substr(0, 8), Comparison::Result::differs, 9},
      {"a longer copy", same, same + "!", Comparison::Result::differs, 17},
  };
  pty::TempDir dir;
  std::array<std::byte, 4> source_bytes{};
  std::array<std::byte, 4> copy_bytes{};
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The files are rewritten for each case while the two buffers carry over, so bytes left by an
    // earlier case must not pass for content when a file ends early.
    pty::write_file(dir / "source", c.source);
    pty::write_file(dir / "copy", c.copy);
    const Comparison found =
        compare_with_copy(dir / "source", dir / "copy", {source_bytes, copy_bytes});
    EXPECT_EQ(found.result, c.result);
    EXPECT_EQ(found.first_difference, c.first_difference);
  }
}

TEST(SourceCompareTest, MissingFilesAreToldApart) {
  pty::TempDir dir;
  pty::write_file(dir / "file", "bytes");
  std::array<std::byte, 4> a{};
  std::array<std::byte, 4> b{};
  EXPECT_EQ(compare_with_copy(dir / "none", dir / "file", {a, b}).result,
            Comparison::Result::source_unreadable);
  EXPECT_EQ(compare_with_copy(dir / "file", dir / "none", {a, b}).result,
            Comparison::Result::copy_unreadable);
  // A directory is no file to compare.
  EXPECT_EQ(compare_with_copy(dir / "file", dir.path(), {a, b}).result,
            Comparison::Result::copy_unreadable);
}

}  // namespace
