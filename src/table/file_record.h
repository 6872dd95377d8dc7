#ifndef DSPAN_TABLE_FILE_RECORD_H_
#define DSPAN_TABLE_FILE_RECORD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dos/disk/dates.h"

/// One file of the session, 80 bytes laid out as the scratch file stores it (little-endian).
struct [[gnu::packed]] FileRecord {
  std::array<char, 64> name;  ///< a gathered path ended by a NUL, or an index name blank-padded
  std::int16_t month;
  std::int16_t day;
  std::int16_t year;
  std::int16_t hour;
  std::int16_t minute;
  std::int32_t size;  ///< 0 marks a dropped entry
  std::int16_t disk;  ///< > 0 on that disk, 0 to be copied, < 0 an outdated copy on -disk
};

static_assert(sizeof(FileRecord) == 80);
static_assert(offsetof(FileRecord, month) == 64);
static_assert(offsetof(FileRecord, minute) == 72);
static_assert(offsetof(FileRecord, size) == 74);
static_assert(offsetof(FileRecord, disk) == 78);

/// The record's date and minute.
dos::Minute minute_of(const FileRecord& record);

/// Gives the record the date and minute `minute`.
void set_minute(FileRecord& record, const dos::Minute& minute);

/// The longest source path the 64-character `name` field holds itself, ended by its NUL.
inline constexpr std::size_t max_field_path = 63;

/// A record of a gathered file: `path` ended by a NUL in `name`. A longer path than the field
/// holds is kept whole for the run beside the table, and `name` holds its place there.
FileRecord gathered_record(std::string_view path);

/// A record taken from an index line: `name` blank-padded to 64 characters, no NUL.
FileRecord listed_record(std::string_view name);

/// The characters before the first NUL, or the whole name without trailing blanks; for a long
/// gathered path, the whole path.
std::string_view significant_name(const FileRecord& record);

/// `text` without its trailing blanks: what tells two blank-padded names apart.
std::string_view without_trailing_blanks(std::string_view text);

/// `text` without its leading and trailing blanks.
std::string_view without_surrounding_blanks(std::string_view text);

/// Equal character by character once the shorter is padded with blanks; case counts.
bool same_significant_name(std::string_view a, std::string_view b);

#endif  // DSPAN_TABLE_FILE_RECORD_H_
