/*
 * Checks the conversions between host time and DOS directory stamps: packing a moment into a
 * 16-bit date and time, and turning a local date and minute back into a moment. Both depend on the
 * zone in TZ, which the tests change between calls, so a result kept from an earlier zone or
 * moment would show.
 */
#include "dos/host/host_dates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <utility>

#include "pty/test_support.h"

namespace {

// Builds the expected moments with timegm, which ignores TZ, so they stay the same whichever zone
// a test sets.
std::time_t utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm moment{};
  moment.tm_year = year - 1900;
  moment.tm_mon = month - 1;
  moment.tm_mday = day;
  moment.tm_hour = hour;
  moment.tm_min = minute;
  moment.tm_sec = second;
  return timegm(&moment);
}

struct StampCase {
  const char* zone;
  std::time_t moment;
  std::uint16_t date;
  std::uint16_t time;
};

// The date packs years since 1980, month and day as 7, 4 and 5 bits: 1992-08-27 is 12, 8, 27, or
// 0x191B. The time packs hour, minute and half seconds, so 09:05 is 0x48A0 and one second past
// midnight is still 0. Moments outside 1980 to 2107 take the nearest end.
TEST(PackedStamp, IsLocalTimeClampedToTheDirectoryRange) {
  const StampCase cases[] = {
      {"UTC0", utc(1992, 8, 27, 9, 5, 0), 0x191B, 0x48A0},
      // Two hours east of UTC: the same moment is 11:05 on the clock.
      {"EET-2", utc(1992, 8, 27, 9, 5, 0), 0x191B, 0x58A0},
      // 23:00 UTC on the last day of 1979 is already 1980-01-01 01:00 two hours east.
      {"EET-2", utc(1979, 12, 31, 23, 0, 0), 0x0021, 0x0800},
      {"UTC0", utc(1979, 12, 31, 23, 59, 59), 0x0021, 0x0000},
      {"UTC0", utc(1970, 1, 1, 0, 0, 0), 0x0021, 0x0000},
      {"UTC0", utc(1980, 1, 1, 0, 0, 1), 0x0021, 0x0000},
      {"UTC0", utc(2107, 12, 31, 23, 59, 59), 0xFF9F, 0xBF7D},
      {"UTC0", utc(2108, 1, 1, 0, 0, 0), 0xFF9F, 0xBF7D},
      {"UTC0", utc(2200, 6, 1, 12, 0, 0), 0xFF9F, 0xBF7D},
  };
  for (const StampCase& c : cases) {
    test_support::ScopedEnv zone("TZ", c.zone);
    const dos::PackedStamp stamp = dos::packed_stamp_of(c.moment);
    EXPECT_EQ(stamp.date, c.date) << c.zone << " " << c.moment;
    EXPECT_EQ(stamp.time, c.time) << c.zone << " " << c.moment;
  }
}

TEST(PackedStamp, EachMomentInTurnIsItsOwn) {
  // Berlin's clocks went from 02:00 to 03:00 at 01:00 UTC on 2024-03-31: each moment is packed
  // as itself whatever was packed just before, the same one again too.
  test_support::ScopedEnv zone("TZ", "Europe/Berlin");
  // The order matters: a repeat, a step over the gap, two seconds more, then back. Two real
  // seconds move the packed time from 0x0F7D to 0x1800.
  const StampCase cases[] = {
      {"", utc(2024, 3, 31, 0, 59, 58), 0x587F, 0x0F7D},  // 01:59:58
      {"", utc(2024, 3, 31, 0, 59, 58), 0x587F, 0x0F7D},
      {"", utc(2024, 3, 31, 1, 0, 0), 0x587F, 0x1800},  // 03:00:00
      {"", utc(2024, 3, 31, 1, 0, 2), 0x587F, 0x1801},
      {"", utc(2024, 3, 31, 0, 59, 58), 0x587F, 0x0F7D},
  };
  for (const StampCase& c : cases) {
    const dos::PackedStamp stamp = dos::packed_stamp_of(c.moment);
    EXPECT_EQ(stamp.date, c.date) << c.moment;
    EXPECT_EQ(stamp.time, c.time) << c.moment;
  }
}

TEST(LocalMoment, IsTheMinuteOfTheZoneSetNow) {
  const std::time_t at_utc = utc(1992, 8, 27, 9, 5, 0);
  // Returning to UTC0 at the end shows that the second zone does not stick either.
  for (const auto& [zone, moment] :
       {std::pair{"UTC0", at_utc}, {"EET-2", at_utc - std::time_t{2} * 3600}, {"UTC0", at_utc}}) {
    test_support::ScopedEnv set("TZ", zone);
    EXPECT_EQ(dos::local_moment(1992, 8, 27, 9, 5), moment) << zone;
  }
}

TEST(LocalMoment, IsTheLocalMinute) {
  test_support::ScopedEnv zone("TZ", "EET-2");
  const std::optional<std::time_t> moment = dos::local_moment(1992, 8, 27, 9, 5);
  ASSERT_TRUE(moment.has_value());
  EXPECT_EQ(*moment, utc(1992, 8, 27, 7, 5, 0));
}

}  // namespace
