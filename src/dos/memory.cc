#include "dos/memory.h"

namespace dos {

namespace {

// The copy buffer the benchmarks chose (bench/run): 64 KB stay in the processor's cache
// between a pass's read and its writes, while 1 to 16 MB cost twice the processor time per
// byte and no less wall time. A build may set another figure to measure it.
#ifndef DSPAN_COPY_BUFFER_KB
#define DSPAN_COPY_BUFFER_KB 64
#endif
constexpr std::uint16_t copy_buffer_kilobytes = DSPAN_COPY_BUFFER_KB;

}  // namespace

std::uint16_t largest_free_block() {
  // The copier keeps 10 KB of the block free and takes the rest as its buffer.
  return copy_buffer_kilobytes + 10;
}

}  // namespace dos
