#ifndef DSPAN_DOS_MEMORY_H_
#define DSPAN_DOS_MEMORY_H_

#include <cstdint>

namespace dos {

/// The platform's fixed figure for the largest free memory block, in whole kilobytes.
std::uint16_t largest_free_block();

}  // namespace dos

#endif  // DSPAN_DOS_MEMORY_H_
