#include "dos/host/host_dates.h"

#include <time.h>

#include <array>

#include "dos/disk/dates.h"

namespace dos {

namespace {

/// The last moment packed and its stamp: the files of one set often share their second, and
/// every localtime walks the zone's rules again.
struct KnownStamp {
  std::time_t moment = 0;
  PackedStamp stamp;
  bool known = false;
};

KnownStamp last_stamp;

PackedStamp stamp_from_zone(std::time_t moment) {
  // A directory entry holds 1980-01-01 00:00:00 to 2107-12-31 23:59:58; outside that range
  // the nearest end is reported rather than a wrapped year.
  constexpr PackedStamp earliest{0x0021, 0x0000};
  constexpr PackedStamp latest{0xFF9F, 0xBF7D};
  struct tm local {};
  if (localtime_r(&moment, &local) == nullptr) {
    return moment < 0 ? earliest : latest;
  }
  const int year = local.tm_year + 1900;
  if (year < 1980) {
    return earliest;
  }
  if (year > 2107) {
    return latest;
  }
  // A leap second (60) still fits the 0..29 field as 29.
  const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  return PackedStamp{pack_date(year, local.tm_mon + 1, local.tm_mday),
                     pack_time(local.tm_hour, local.tm_min, seconds)};
}

/// The last moment asked for and its answer: the copies of one run mostly share their minute,
/// and every mktime looks the zone's file up again.
struct KnownMoment {
  std::array<int, 5> fields{};
  std::optional<std::time_t> moment;
  bool known = false;
};

KnownMoment last_moment;

std::optional<std::time_t> moment_from_zone(int year, int month, int day, int hour, int minute) {
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = 0;
  local.tm_isdst = -1;  // let the zone's rules say whether summer time applies
  const std::time_t moment = mktime(&local);
  // The mktime may have read the zone's file anew: a stamp packed before may not be its now.
  last_stamp = {};
  // With 0 seconds, -1 cannot be a real answer in any whole-minute zone.
  if (moment == static_cast<std::time_t>(-1)) {
    return std::nullopt;
  }
  return moment;
}

}  // namespace

PackedStamp packed_stamp_of(std::time_t moment) {
  if (!last_stamp.known || last_stamp.moment != moment) {
    last_stamp = KnownStamp{moment, stamp_from_zone(moment), true};
  }
  return last_stamp.stamp;
}

std::optional<std::time_t> local_moment(int year, int month, int day, int hour, int minute) {
  const std::array<int, 5> fields{year, month, day, hour, minute};
  if (!last_moment.known || last_moment.fields != fields) {
    last_moment = KnownMoment{fields, moment_from_zone(year, month, day, hour, minute), true};
  }
  return last_moment.moment;
}

void forget_known_dates() {
  last_stamp = {};
  last_moment = {};
}

}  // namespace dos
