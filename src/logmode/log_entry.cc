#include "logmode/log_entry.h"

#include "dos/disk/dates.h"
#include "dos/disk/files.h"
#include "table/index_file.h"
#include "table/listable.h"

namespace {

bool is_set_index(std::string_view name) {
  // The index is the file this program writes, always by this exact name; another case of it
  // is left out with a word, as gathering leaves it out.
  return name == index_file_name;
}

LogEntry left_out(const dos::FindRecord& found, int disk, std::string_view reason) {
  LogEntry entry;
  entry.kind = LogEntry::Kind::left_out;
  entry.reason = reason;
  entry.report = "dspan: left out " + found.name + " on disk " + std::to_string(disk) + ": " +
                 std::string(reason);
  return entry;
}

}  // namespace

LogEntry log_entry(const dos::FindRecord& found, int disk) {
  if ((found.attribute & (dos::attribute::directory | dos::attribute::volume_label)) != 0 ||
      is_set_index(found.name) || dos::is_unfinished_file_name(found.name)) {
    return {};
  }
  std::string_view reason = left_out_reason(found.name, found.size);
  if (reason.empty() && disk > max_listed_disk) {
    reason = "a disk number over 999";
  }
  if (!reason.empty()) {
    return left_out(found, disk, reason);
  }
  const dos::Minute minute = dos::unpack_minute(found.date, found.time);
  LogEntry entry;
  entry.kind = LogEntry::Kind::listed;
  entry.index_line = format_index_line(found.name, minute, found.size, disk);
  entry.window_text = format_listing_line(found.name, minute, found.size, disk);
  return entry;
}
