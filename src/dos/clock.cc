/*
 * Turns the POSIX monotonic clock into whole milliseconds: 2 s and 345,678,901 ns give 2345.
 */
#include "dos/clock.h"

#include <time.h>

namespace dos {

std::uint64_t clock_milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

}  // namespace dos
