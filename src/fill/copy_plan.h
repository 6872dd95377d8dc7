#ifndef DSPAN_FILL_COPY_PLAN_H_
#define DSPAN_FILL_COPY_PLAN_H_

#include <cstddef>
#include <cstdint>
#include <vector>

/// The bytes read in each pass over the copy buffer: `size` in loads of at most `buffer_size`,
/// all full but the last. Nothing for a size of 0 or less.
std::vector<std::size_t> copy_passes(std::int32_t size, std::size_t buffer_size);

/// The pieces one pass of `chunk` bytes is written in: at most copy_piece_size each, all full
/// but the last.
std::vector<std::size_t> copy_pieces(std::size_t chunk);

#endif  // DSPAN_FILL_COPY_PLAN_H_
