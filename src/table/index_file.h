#ifndef DSPAN_TABLE_INDEX_FILE_H_
#define DSPAN_TABLE_INDEX_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disks/index_on_disk.h"
#include "dos/disk/dates.h"
#include "table/file_table.h"

inline constexpr std::size_t index_line_length = 43;
inline constexpr std::size_t index_line_bytes = 45;  ///< with CR LF

/// destination, '\', "DSPAN.$$$".
std::string index_path(std::string_view destination);

/// The 12-column name field: the base name right-aligned in 8, the extension left in 4.
std::string name_field(std::string_view name);

/// The 43 characters of an index line.
std::string format_index_line(std::string_view name, const dos::Minute& minute, std::int64_t size,
                              int disk);

/// The 36-character listing line: the index line without its first column and the time.
std::string format_listing_line(std::string_view name, const dos::Minute& minute, std::int64_t size,
                                int disk);

/// What one index line says.
struct IndexLine {
  std::string name;  ///< the name field without leading and trailing blanks
  int month = 0;
  int day = 0;
  int year = 0;
  int hour = 0;
  int minute = 0;
  std::int32_t size = 0;
  int disk = 0;
};

/// The line's date and minute.
dos::Minute minute_of(const IndexLine& line);

/// Reads the columns of a 43-character line; separators are not looked at. Nothing when the
/// line is damaged: a number column that is not an optional minus and digits with blanks only
/// before or after them, or a name that could reach outside the destination.
std::optional<IndexLine> parse_index_line(std::string_view line);

/// The lines of an index as read, or why it could not be read.
struct IndexReading {
  std::vector<IndexLine> lines;
  std::string failure;  ///< empty when every line was read
};

/// Reads and checks the lines of the index file at `path`, `lines` of them at most (its size
/// over 45), leaving the file as it is. End-of-file marks (0x1A) after the last whole line are
/// no part of it. A damaged line, any other bytes after the last whole line, an index of no
/// whole line or a failure gives no line and says why.
IndexReading read_index_lines(std::string_view path, std::size_t lines);

/// The old set's entries and the disk of the last line.
struct OldIndex {
  FileTable entries;
  int last_disk = 0;
};

/// Reads the lines of the index file at `path`, `lines` at most, into a new table, as
/// read_index_lines does. A damaged index or a failure ends the run with an error report. The
/// file stays until remove_old_index.
OldIndex read_old_index(std::string_view path, std::size_t lines);

/// Deletes the old index once the update knows it can go through: from here on a stop leaves
/// the set with no index rather than one that names copies gone or renamed. A failure ends the
/// run with an error report.
void remove_old_index(std::string_view path);

/// What the new index lists.
struct IndexTotals {
  int files = 0;
  std::int64_t bytes = 0;
};

/// Writes the table's live records, in table order, as destination\DSPAN.$$$.
IndexTotals write_index(std::string_view destination, const FileTable& table);

/// As write_index, but nothing when the destination directory has no entry left for the index
/// (a full root directory): the index then belongs on another disk.
std::optional<IndexTotals> try_write_index(std::string_view destination, const FileTable& table);

#endif  // DSPAN_TABLE_INDEX_FILE_H_
