#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fill/copy.h"
#include "fill/copy_plan.h"

namespace {

std::vector<std::size_t> listed(const Loads& loads) {
  std::vector<std::size_t> sizes;
  for (const std::size_t size : loads)
    sizes.push_back(size);
  return sizes;
}

struct PassCase {
  std::int32_t size;
  std::size_t buffer;
  std::vector<std::size_t> passes;
};

TEST(CopyPlan, ReadsInPassesOfAtMostTheBuffer) {
  const PassCase cases[] = {
      {100000, 100000, {100000}},
      {100001, 100000, {100000, 1}},
      {250000, 100000, {100000, 100000, 50000}},
      {1, 100000, {1}},
      {3, 1, {1, 1, 1}},
      {0, 100000, {}},
      {-5, 100000, {}},
      {5, 0, {}},
  };
  for (const PassCase& c : cases)
    EXPECT_EQ(listed(copy_passes(c.size, c.buffer)), c.passes) << c.size << " through " << c.buffer;
}

struct PieceCase {
  std::size_t chunk;
  std::vector<std::size_t> pieces;
};

TEST(CopyPlan, WritesEachPassInPiecesOfAtMost30720) {
  ASSERT_EQ(copy_piece_size, 30720u);
  const PieceCase cases[] = {
      {30720, {30720}},
      {30721, {30720, 1}},
      {100000, {30720, 30720, 30720, 7840}},
      {61440, {30720, 30720}},
      {1, {1}},
      {0, {}},
  };
  for (const PieceCase& c : cases)
    EXPECT_EQ(listed(copy_pieces(c.chunk)), c.pieces) << c.chunk;
}

}  // namespace
