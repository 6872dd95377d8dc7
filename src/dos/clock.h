#ifndef DSPAN_DOS_CLOCK_H_
#define DSPAN_DOS_CLOCK_H_

#include <cstdint>

namespace dos {

/// Milliseconds on a clock that only goes forward, from an arbitrary start: for how long
/// something has run, never for the time of day.
std::uint64_t clock_milliseconds();

}  // namespace dos

#endif  // DSPAN_DOS_CLOCK_H_
