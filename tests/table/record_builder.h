#ifndef DSPAN_TESTS_TABLE_RECORD_BUILDER_H_
#define DSPAN_TESTS_TABLE_RECORD_BUILDER_H_

#include <cstdint>
#include <string_view>

#include "table/file_record.h"

// The one way the tests build a file record: the name as gathering or an index line gives it,
// then the fields a test cares about.
namespace record_builder {

/// Every field of a record but its name.
struct Fields {
  int year = 1992;
  int month = 8;
  int day = 27;
  int hour = 9;
  int minute = 5;
  std::int32_t size = 100;
  int disk = 0;
};

inline FileRecord with_fields(FileRecord record, const Fields& fields) {
  record.year = static_cast<std::int16_t>(fields.year);
  record.month = static_cast<std::int16_t>(fields.month);
  record.day = static_cast<std::int16_t>(fields.day);
  record.hour = static_cast<std::int16_t>(fields.hour);
  record.minute = static_cast<std::int16_t>(fields.minute);
  record.size = fields.size;
  record.disk = static_cast<std::int16_t>(fields.disk);
  return record;
}

/// The record gathering makes of the file at DOS path `path`.
inline FileRecord gathered(std::string_view path, const Fields& fields = {}) {
  return with_fields(gathered_record(path), fields);
}

/// The record an index line gives of the bare name `name`.
inline FileRecord listed(std::string_view name, const Fields& fields = {}) {
  return with_fields(listed_record(name), fields);
}

}  // namespace record_builder

#endif  // DSPAN_TESTS_TABLE_RECORD_BUILDER_H_
