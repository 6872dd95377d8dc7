/*
 * Checks against small tables that packed DOS dates and times unpack to the right fields and that
 * those fields pack back to the same word.
 */
#include "dos/disk/dates.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct DateCase {
  std::uint16_t packed;
  int year, month, day;
};

TEST(UnpackDate, TakesTheFieldsApart) {
  // The year counts from 1980 in bits 9 to 15, the month takes bits 5 to 8 and the day the rest:
  // 0x187B splits into 12, 3 and 27.
  const DateCase cases[] = {
      {0x187B, 1992, 3, 27},
      {0x0021, 1980, 1, 1},
      {0xFF9F, 2107, 12, 31},  // the highest year: bit 15 must not make it negative
  };
  for (const DateCase& c : cases) {
    const dos::DosDate date = dos::unpack_date(c.packed);
    EXPECT_EQ(date.year, c.year) << std::hex << c.packed;
    EXPECT_EQ(date.month, c.month) << std::hex << c.packed;
    EXPECT_EQ(date.day, c.day) << std::hex << c.packed;
    EXPECT_EQ(dos::pack_date(c.year, c.month, c.day), c.packed);
  }
}

struct TimeCase {
  std::uint16_t packed;
  int hour, minute, seconds;
};

TEST(UnpackTime, TakesTheFieldsApart) {
  // The low five bits count steps of two seconds: 0xBF7D splits into 23, 59 and 29, and 29 steps
  // are 58 seconds.
  const TimeCase cases[] = {
      {0x6000, 12, 0, 0},
      {0xBF7D, 23, 59, 58},
      {0x48A0, 9, 5, 0},
  };
  for (const TimeCase& c : cases) {
    const dos::DosTime time = dos::unpack_time(c.packed);
    EXPECT_EQ(time.hour, c.hour) << std::hex << c.packed;
    EXPECT_EQ(time.minute, c.minute) << std::hex << c.packed;
    EXPECT_EQ(time.seconds, c.seconds) << std::hex << c.packed;
    EXPECT_EQ(dos::pack_time(c.hour, c.minute, c.seconds), c.packed);
  }
}

TEST(PackTime, DropsTheOddSecond) {
  // 59 halves to 29, the same word that 58 seconds gives.
  EXPECT_EQ(dos::pack_time(23, 59, 59), 0xBF7D);
}

}  // namespace
