// A file's record against its source as a copy finds it.

#include "fill/source_look.h"

#include <cstdint>

#include "dos/disk/dates.h"
#include "table/listable.h"

namespace {

/// A record's date and minute, as a look at its source gives them.
struct Minute {
  dos::DosDate date;
  dos::DosTime time;
};

Minute minute_of(const dos::SourceLook& look) {
  return {dos::unpack_date(look.date), dos::unpack_time(look.time)};
}

}  // namespace

bool record_matches(const FileRecord& record, const dos::SourceLook& look) {
  const Minute minute = minute_of(look);
  return look.size == static_cast<std::uint64_t>(record.size) && record.year == minute.date.year &&
         record.month == minute.date.month && record.day == minute.date.day &&
         record.hour == minute.time.hour && record.minute == minute.time.minute;
}

bool take_look(FileRecord& record, const dos::SourceLook& look) {
  if (look.size == 0 || look.size >= unlistable_size)
    return false;
  const Minute minute = minute_of(look);
  record.size = static_cast<std::int32_t>(look.size);
  record.year = static_cast<std::int16_t>(minute.date.year);
  record.month = static_cast<std::int16_t>(minute.date.month);
  record.day = static_cast<std::int16_t>(minute.date.day);
  record.hour = static_cast<std::int16_t>(minute.time.hour);
  record.minute = static_cast<std::int16_t>(minute.time.minute);
  return true;
}
