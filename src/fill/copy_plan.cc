// How one file goes through the copy buffer: passes read, pieces written.

#include "fill/copy_plan.h"

#include <algorithm>

#include "fill/copy.h"

std::vector<std::size_t> copy_passes(std::int32_t size, std::size_t buffer_size) {
  std::vector<std::size_t> passes;
  // Without this test a negative size would become a huge unsigned count, and with a buffer of 0
  // `left` would never shrink.
  if (size <= 0 || buffer_size == 0)
    return passes;
  for (std::size_t left = static_cast<std::size_t>(size); left > 0;) {
    const std::size_t chunk = std::min(buffer_size, left);
    passes.push_back(chunk);
    left -= chunk;
  }
  return passes;
}

std::vector<std::size_t> copy_pieces(std::size_t chunk) {
  std::vector<std::size_t> pieces;
  // A chunk of 70000 goes out as 30720, 30720 and 8560; a chunk of 0 gives no pieces.
  for (std::size_t left = chunk; left > 0;) {
    const std::size_t piece = std::min(copy_piece_size, left);
    pieces.push_back(piece);
    left -= piece;
  }
  return pieces;
}
