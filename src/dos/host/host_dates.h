#ifndef DSPAN_DOS_HOST_HOST_DATES_H_
#define DSPAN_DOS_HOST_HOST_DATES_H_

#include <cstdint>
#include <ctime>
#include <optional>

namespace dos {

/// The packed date and time of a directory entry.
struct PackedStamp {
  std::uint16_t date = 0;
  std::uint16_t time = 0;
};

/// A host moment as a packed date and time in local time, clamped to 1980-01-01 00:00:00 ..
/// 2107-12-31 23:59:58.
PackedStamp packed_stamp_of(std::time_t moment);

/// The host moment of a local date and minute (0 seconds); nothing when it cannot be formed.
std::optional<std::time_t> local_moment(int year, int month, int day, int hour, int minute);

/// Forgets the last conversion each way, kept for the next file of the same moment. The zone is
/// the process's own, which the program never changes: a test that sets another TZ calls this.
void forget_known_dates();

}  // namespace dos

#endif  // DSPAN_DOS_HOST_HOST_DATES_H_
