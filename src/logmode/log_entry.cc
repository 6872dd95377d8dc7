#include "logmode/log_entry.h"

#include <algorithm>
#include <cstddef>

#include "dos/dates.h"
#include "dos/paths.h"
#include "table/index_file.h"

namespace {

constexpr std::size_t window_line = 38;
// The window looks at 256 characters, and the last must end the message.
constexpr std::size_t max_window_text = 255;

bool is_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

bool is_set_index(std::string_view name) {
  // The index is the file this program writes, always by this exact name; a file of another
  // case on a case-sensitive disk is a file of the set like any other.
  const dos::PathParts parts = dos::split_path(name);
  return parts.base == "DSPAN" && parts.extension == ".$$$";
}

/// `name` with every control byte written as \xNN, so a name cannot steer the terminal.
std::string printable(std::string_view name) {
  static constexpr std::string_view hex = "0123456789ABCDEF";
  std::string shown;
  for (char c : name) {
    if (is_control(c)) {
      const auto byte = static_cast<unsigned char>(c);
      shown += "\\x";
      shown += hex[byte >> 4];
      shown += hex[byte & 0x0f];
    } else {
      shown += c;
    }
  }
  return shown;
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
  entry.report = "dspan: left out " + printable(found.name) + " on disk " + std::to_string(disk) +
                 ": " + std::string(reason);
  return entry;
}

}  // namespace

std::string_view unlisted_reason(std::string_view name, std::uint32_t size, int disk) {
  if (name.find_first_of("\\/:") != std::string_view::npos) {
    return "a name with \\, / or :";
  }
  if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) {
    return "a name with a leading or trailing blank";
  }
  const dos::PathParts parts = dos::split_path(name);
  if (parts.base.size() > 8) {
    return "a base name over 8 characters";
  }
  if (parts.extension.size() > 4) {
    return "an extension over 3 characters";
  }
  if (size >= unlisted_size) {
    return "100,000,000 bytes or more";
  }
  if (disk > max_listed_disk) {
    return "a disk number over 999";
  }
  return {};
}

LogEntry log_entry(const dos::FindRecord& found, int disk) {
  if ((found.attribute & (dos::attribute::directory | dos::attribute::volume_label)) != 0 ||
      found.size == 0 || is_set_index(found.name)) {
    return {};
  }
  const std::string_view reason = unlisted_reason(found.name, found.size, disk);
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
