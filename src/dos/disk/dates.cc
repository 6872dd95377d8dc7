/*
 * Splits packed 16-bit DOS dates and times by shift and mask, and packs them back by arithmetic.
 */
#include "dos/disk/dates.h"

namespace dos {

DosDate unpack_date(std::uint16_t packed) {
  return DosDate{1980 + (packed >> 9), (packed >> 5) & 0x0F, packed & 0x1F};
}

DosTime unpack_time(std::uint16_t packed) {
  return DosTime{packed >> 11, (packed >> 5) & 0x3F, 2 * (packed & 0x1F)};
}

Minute unpack_minute(std::uint16_t date, std::uint16_t time) {
  const DosDate day = unpack_date(date);
  const DosTime moment = unpack_time(time);
  return {day.year, day.month, day.day, moment.hour, moment.minute};
}

std::uint16_t pack_date(int year, int month, int day) {
  // Years 1980 to 2107 fit the seven bits above the month.
  return static_cast<std::uint16_t>((year - 1980) * 512 + month * 32 + day);
}

std::uint16_t pack_time(int hour, int minute, int seconds) {
  // Halving drops an odd second: 59 is stored as 29, read back as 58.
  return static_cast<std::uint16_t>(hour * 2048 + minute * 32 + seconds / 2);
}

}  // namespace dos
