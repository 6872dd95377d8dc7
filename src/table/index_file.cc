#include "table/index_file.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "dos/disk/files.h"
#include "dos/disk/find.h"
#include "dos/disk/output_file.h"
#include "dos/disk/paths.h"
#include "dos/disk/source_file.h"
#include "dos/program_end.h"
#include "table/listable.h"

namespace {

/// Puts `value` in one number column of an index line, blank until then: right-aligned, the
/// column full of asterisks when it does not fit. The index's own rule, whatever the window does
/// with its numbers.
void put_number(std::span<char> column, std::int64_t value) {
  const bool negative = value < 0;
  // Unsigned, so that the most negative number has a magnitude too.
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (negative)
    magnitude = 0 - magnitude;
  // The digits from the last column leftwards, while there is room for them.
  std::size_t at = column.size();
  while (at > 0) {
    column[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    if (magnitude == 0)
      break;
  }
  if (magnitude != 0 || (negative && at == 0)) {
    std::fill(column.begin(), column.end(), '*');
    return;
  }
  if (negative)
    column[--at] = '-';
}

/// Reads a number column: an optional minus and digits, with blanks before or after them (an
/// index edited by hand may be left-aligned). All blanks read 0; a blank among the digits is
/// damage, not two numbers.
std::optional<std::int64_t> parse_number_column(std::string_view column) {
  std::size_t at = column.find_first_not_of(' ');
  if (at == std::string_view::npos)
    return 0;
  column = column.substr(0, column.find_last_not_of(' ') + 1);
  bool negative = false;
  if (column[at] == '-') {
    negative = true;
    ++at;
  }
  if (at == column.size())
    return std::nullopt;
  std::int64_t value = 0;
  for (; at < column.size(); ++at) {
    const char c = column[at];
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

constexpr char dos_end_of_file = '\x1a';

/// A name read from a disk must stay a plain name in the destination directory, and one this
/// program could have listed.
bool is_plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || !unlistable_reason(name, 1).empty())
    return false;
  return name.find_first_of(std::string_view("\\/:\0", 4)) == std::string_view::npos;
}

/// The 43 characters of line `number` (from 1) of `content`, or nothing when the line is damaged.
std::optional<IndexLine> checked_line(std::string_view content, std::size_t number) {
  const std::size_t offset = (number - 1) * index_line_bytes;
  if (offset >= content.size())
    return std::nullopt;
  const std::string_view bytes = content.substr(offset, index_line_bytes);
  if (bytes.size() != index_line_bytes || bytes[43] != '\r' || bytes[44] != '\n')
    return std::nullopt;
  std::optional<IndexLine> line = parse_index_line(bytes.substr(0, index_line_length));
  // A disk below 1 would make the entry look outdated or superseded without any gathered file;
  // a size below 1 would make it a dropped entry, its copy left on the disk unlisted.
  if (line && (line->disk < 1 || line->size < 1))
    return std::nullopt;
  return line;
}

FileRecord old_entry(const IndexLine& line) {
  FileRecord record = listed_record(line.name);
  set_minute(record, minute_of(line));
  record.size = line.size;
  record.disk = static_cast<std::int16_t>(line.disk);
  return record;
}

}  // namespace

std::string index_path(std::string_view destination) {
  std::string path(destination);
  path += '\\';
  path += index_file_name;
  return path;
}

namespace {

constexpr std::size_t name_field_length = 12;

/// Puts `name` in the 12 columns of the name field, blank until then.
void put_name(std::span<char, name_field_length> field, std::string_view name) {
  name = name.substr(0, name.find('\0'));
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    name.remove_prefix(2);
  const auto after_separator = std::find_if(name.rbegin(), name.rend(), dos::is_separator);
  name.remove_prefix(static_cast<std::size_t>(name.rend() - after_separator));
  const std::size_t dot = name.rfind('.');
  const std::string_view base = name.substr(0, std::min(dot, name.size()));
  const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot);

  const std::string_view shown_base = base.substr(0, 8);
  std::copy(shown_base.begin(), shown_base.end(), field.begin() + (8 - shown_base.size()));
  const std::string_view shown_extension = extension.substr(0, 4);
  std::copy(shown_extension.begin(), shown_extension.end(), field.begin() + 8);
}

/// Puts "08-27-1992", the date columns both lines share, in the 10 columns from `columns`.
void put_date(std::span<char, 10> columns, const dos::Minute& minute) {
  put_number(columns.first(2), minute.month);
  columns[2] = '-';
  put_number(columns.subspan(3, 2), minute.day);
  columns[5] = '-';
  put_number(columns.subspan(6, 4), minute.year);
}

/// Makes room for `length` more characters at the end of `text`, blank; returns them.
std::span<char> blank_columns(std::string& text, std::size_t length) {
  const std::size_t start = text.size();
  text.resize(start + length, ' ');
  return std::span<char>(text).subspan(start);
}

/// Appends the 43 characters of an index line to `text`.
void append_index_line(std::string& text, std::string_view name, const dos::Minute& minute,
                       std::int64_t size, int disk) {
  // " NAME    .EXT 08-27-1992 09:05      512   1"
  const std::span<char> line = blank_columns(text, index_line_length);
  put_name(line.subspan<1, name_field_length>(), name);
  put_date(line.subspan<14, 10>(), minute);
  put_number(line.subspan(25, 2), minute.hour);
  line[27] = ':';
  put_number(line.subspan(28, 2), minute.minute);
  put_number(line.subspan(31, 8), size);
  put_number(line.subspan(40, 3), disk);
}

}  // namespace

std::string name_field(std::string_view name) {
  std::string field(name_field_length, ' ');
  put_name(std::span<char, name_field_length>(field.data(), field.size()), name);
  return field;
}

std::string format_index_line(std::string_view name, const dos::Minute& minute, std::int64_t size,
                              int disk) {
  std::string line;
  append_index_line(line, name, minute, size, disk);
  return line;
}

std::string format_listing_line(std::string_view name, const dos::Minute& minute, std::int64_t size,
                                int disk) {
  // "NAME    .EXT 08-27-1992      512   1"
  std::string text;
  const std::span<char> line = blank_columns(text, 36);
  put_name(line.subspan<0, name_field_length>(), name);
  put_date(line.subspan<13, 10>(), minute);
  put_number(line.subspan(24, 8), size);
  put_number(line.subspan(33, 3), disk);
  return text;
}

dos::Minute minute_of(const IndexLine& line) {
  return {line.year, line.month, line.day, line.hour, line.minute};
}

std::optional<IndexLine> parse_index_line(std::string_view line) {
  if (line.size() != index_line_length)
    return std::nullopt;
  IndexLine parsed;
  parsed.name = std::string(without_surrounding_blanks(line.substr(1, 12)));
  if (!is_plain_name(parsed.name))
    return std::nullopt;
  // Columns from 1 as the line lays them out; the separators between them are not looked at.
  struct Column {
    std::size_t first;
    std::size_t width;
    std::int64_t* value;
  };
  std::int64_t month, day, year, hour, minute, size, disk;
  const std::array<Column, 7> columns = {{{15, 2, &month},
                                          {18, 2, &day},
                                          {21, 4, &year},
                                          {26, 2, &hour},
                                          {29, 2, &minute},
                                          {32, 8, &size},
                                          {41, 3, &disk}}};
  for (const Column& column : columns) {
    const std::optional<std::int64_t> value =
        parse_number_column(line.substr(column.first - 1, column.width));
    if (!value)
      return std::nullopt;
    *column.value = *value;
  }
  parsed.month = static_cast<int>(month);
  parsed.day = static_cast<int>(day);
  parsed.year = static_cast<int>(year);
  parsed.hour = static_cast<int>(hour);
  parsed.minute = static_cast<int>(minute);
  parsed.size = static_cast<std::int32_t>(size);
  parsed.disk = static_cast<int>(disk);
  return parsed;
}

IndexReading read_index_lines(std::string_view path, std::size_t lines) {
  IndexReading reading;
  if (lines == 0) {
    reading.failure =
        "no files for the file table: the index " + std::string(path) + " holds no whole line";
    return reading;
  }
  const std::optional<std::string> read = dos::read_whole_file(path);
  if (!read) {
    reading.failure = "cannot read the index " + std::string(path);
    return reading;
  }
  std::string_view content = *read;
  // The end-of-file mark that DOS editors and COPY /A leave after the last line is no part of
  // the index.
  content = content.substr(0, content.find_last_not_of(dos_end_of_file) + 1);
  if (content.empty()) {
    reading.failure = read_index_lines(path, 0).failure;
    return reading;
  }
  // A cut-short last line is what a write that never finished leaves: taken as it stands, the
  // index would read as the whole index of a smaller set.
  if (content.size() % index_line_bytes != 0 || read->size() / index_line_bytes != lines) {
    reading.failure = "damaged index " + std::string(path) + ", its last line cut short";
    return reading;
  }
  lines = content.size() / index_line_bytes;
  reading.lines.reserve(lines);
  for (std::size_t number = 1; number <= lines; ++number) {
    std::optional<IndexLine> line = checked_line(content, number);
    if (!line) {
      reading.lines.clear();
      reading.failure = "damaged index " + std::string(path) + ", line " + std::to_string(number);
      return reading;
    }
    reading.lines.push_back(std::move(*line));
  }
  return reading;
}

OldIndex read_old_index(std::string_view path, std::size_t lines) {
  // An index of no whole line gives no table; the report says which file that was.
  if (lines == 0)
    dos::end_with_error_report("dspan: " + read_index_lines(path, 0).failure);
  OldIndex old;
  old.entries = create_table(lines);
  // Every line is checked before the index leaves the disk: a damaged one must not cost the set
  // its only table of contents, nor lead to a deletion or a rename.
  const IndexReading reading = read_index_lines(path, lines);
  if (!reading.failure.empty())
    dos::end_with_error_report("dspan: " + reading.failure);
  // End-of-file marks enough to look like a line more are no line.
  if (reading.lines.size() != lines)
    old.entries = create_table(reading.lines.size());
  for (std::size_t number = 1; number <= reading.lines.size(); ++number)
    old.entries[number - 1] = old_entry(reading.lines[number - 1]);
  old.last_disk = old.entries.back().disk;
  return old;
}

void remove_old_index(std::string_view path) {
  if (!dos::delete_file(path).ok())
    dos::end_with_error_report("dspan: cannot delete the index " + std::string(path));
}

IndexTotals write_index(std::string_view destination, const FileTable& table) {
  const std::optional<IndexTotals> totals = try_write_index(destination, table);
  if (!totals)
    dos::end_with_error_report("dspan: no directory entry is left for the index " +
                               index_path(destination));
  return *totals;
}

std::optional<IndexTotals> try_write_index(std::string_view destination, const FileTable& table) {
  const std::string path = index_path(destination);
  IndexTotals totals;
  std::string content;
  content.reserve(table.size() * index_line_bytes);
  for (const FileRecord& record : table) {
    if (record.size == 0)
      continue;
    append_index_line(content, significant_name(record), minute_of(record), record.size,
                      record.disk);
    content += "\r\n";
    ++totals.files;
    totals.bytes += record.size;
  }
  dos::OutputFile file;
  if (const dos::Status opened = file.open(path); !opened.ok()) {
    if (opened == dos::error::no_directory_entry)
      return std::nullopt;
    dos::end_with_error_report("dspan: cannot create the index " + path);
  }
  const bool written = file.write(content);
  const dos::Status closed = file.close();
  // A real FAT disk may find its root full only when the index takes its name.
  if (written && closed == dos::error::no_directory_entry)
    return std::nullopt;
  if (!written || !closed.ok()) {
    // Nothing of this index took the name; what stands there is an older index, no longer true
    // of the set. None at all sends the user to log mode, which the report ends in anyway.
    static_cast<void>(dos::delete_file(path));
    const std::string& reason = file.failure_reason();
    dos::end_with_error_report("dspan: cannot " + std::string(written ? "close" : "write") +
                               " the index " + path + (reason.empty() ? "" : ": " + reason));
  }
  return totals;
}
