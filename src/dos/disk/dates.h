#ifndef DSPAN_DOS_DISK_DATES_H_
#define DSPAN_DOS_DISK_DATES_H_

#include <compare>
#include <cstdint>

namespace dos {

/// A date and time to the minute: what the index lists of a file and what a copy is stamped
/// with. A later minute compares greater.
struct Minute {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;

  // NOLINTNEXTLINE(modernize-use-nullptr): the tidy of this toolchain misreads a defaulted <=>
  auto operator<=>(const Minute&) const = default;
};

/// A packed DOS date taken apart.
struct DosDate {
  int year;
  int month;
  int day;
};

/// A packed DOS time taken apart; seconds are even.
struct DosTime {
  int hour;
  int minute;
  int seconds;
};

DosDate unpack_date(std::uint16_t packed);
DosTime unpack_time(std::uint16_t packed);
/// The minute of a packed date and time; the seconds are left out.
Minute unpack_minute(std::uint16_t date, std::uint16_t time);

/// (year - 1980) * 512 + month * 32 + day.
std::uint16_t pack_date(int year, int month, int day);
/// hour * 2048 + minute * 32 + seconds / 2.
std::uint16_t pack_time(int hour, int minute, int seconds);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_DATES_H_
