// How one file goes through the copy buffer: passes read, pieces written.

#include "fill/copy_plan.h"

#include "fill/copy.h"

Loads copy_passes(std::int32_t size, std::size_t buffer_size) {
  return {size <= 0 ? 0 : static_cast<std::size_t>(size), buffer_size};
}

Loads copy_pieces(std::size_t chunk) {
  return {chunk, copy_piece_size};
}
