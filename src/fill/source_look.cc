// A file's record against its source as a copy finds it.

#include "fill/source_look.h"

#include <cstdint>

#include "dos/disk/dates.h"
#include "table/listable.h"

namespace {

/// A record's date and minute, as a look at its source gives them.
dos::Minute minute_of(const dos::SourceLook& look) {
  return dos::unpack_minute(look.date, look.time);
}

}  // namespace

bool record_matches(const FileRecord& record, const dos::SourceLook& look) {
  return look.size == static_cast<std::uint64_t>(record.size) &&
         minute_of(record) == minute_of(look);
}

bool take_look(FileRecord& record, const dos::SourceLook& look) {
  if (look.size == 0 || look.size >= unlistable_size)
    return false;
  record.size = static_cast<std::int32_t>(look.size);
  set_minute(record, minute_of(look));
  return true;
}
