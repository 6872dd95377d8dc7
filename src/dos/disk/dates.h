#ifndef DSPAN_DOS_DISK_DATES_H_
#define DSPAN_DOS_DISK_DATES_H_

#include <cstdint>

namespace dos {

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

/// (year - 1980) * 512 + month * 32 + day.
std::uint16_t pack_date(int year, int month, int day);
/// hour * 2048 + minute * 32 + seconds / 2.
std::uint16_t pack_time(int hour, int minute, int seconds);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_DATES_H_
