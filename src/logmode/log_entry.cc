#include "logmode/log_entry.h"

#include <algorithm>
#include <cstddef>

#include "dos/disk/dates.h"
#include "dos/disk/files.h"
#include "dos/disk/paths.h"
#include "table/index_file.h"
#include "table/listable.h"

namespace {

constexpr std::size_t window_line = 38;
// The window looks at 256 characters, and the last must end the message.
constexpr std::size_t max_window_text = 255;

bool is_set_index(std::string_view name) {
  // The index is the file this program writes, always by this exact name; a file of another
  // case on a case-sensitive disk is a file of the set like any other.
  const dos::PathParts parts = dos::split_path(name);
  return parts.base == "DSPAN" && parts.extension == ".$$$";
}

/// `text` padded with blanks to whole window lines.
std::string whole_lines(std::string text) {
  const std::size_t lines = (text.size() + window_line - 1) / window_line;
  text.resize(lines * window_line, ' ');
  return text;
}

LogEntry left_out(const dos::FindRecord& found, int disk, std::string_view reason) {
  LogEntry entry;
  entry.kind = LogEntry::Kind::left_out;
  // Worded as gathering words it; the name comes last, so a long one is what gets cut.
  entry.window_text = whole_lines("Left out, " + std::string(reason) + ":") + found.name;
  entry.window_text.resize(std::min(entry.window_text.size(), max_window_text));
  entry.report = "dspan: left out " + found.name + " on disk " + std::to_string(disk) + ": " +
                 std::string(reason);
  return entry;
}

}  // namespace

LogEntry log_entry(const dos::FindRecord& found, int disk) {
  if ((found.attribute & (dos::attribute::directory | dos::attribute::volume_label)) != 0 ||
      found.size == 0 || is_set_index(found.name) || dos::is_unfinished_file_name(found.name)) {
    return {};
  }
  std::string_view reason = unlistable_reason(found.name, found.size);
  if (reason.empty() && disk > max_listed_disk) {
    reason = "a disk number over 999";
  }
  if (!reason.empty()) {
    return left_out(found, disk, reason);
  }
  const dos::DosDate date = dos::unpack_date(found.date);
  const dos::DosTime time = dos::unpack_time(found.time);
  LogEntry entry;
  entry.kind = LogEntry::Kind::listed;
  entry.index_line = format_index_line(found.name, date.month, date.day, date.year, time.hour,
                                       time.minute, found.size, disk);
  entry.window_text =
      format_listing_line(found.name, date.month, date.day, date.year, found.size, disk);
  return entry;
}
