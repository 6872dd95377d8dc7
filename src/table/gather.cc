#include "table/gather.h"

#include <optional>
#include <string_view>
#include <unordered_map>

#include "dos/disk/dates.h"
#include "dos/disk/find.h"
#include "dos/disk/paths.h"
#include "dos/screen/console_output.h"
#include "table/index_file.h"
#include "table/listable.h"
#include "table/message_text.h"
#include "table/update.h"

namespace {

/// Why the index could not list a found file; empty when it can.
std::string_view gathering_reason(std::string_view bare_name, std::uint32_t size,
                                  std::size_t path_length) {
  const std::string_view reason = unlistable_reason(bare_name, size);
  if (reason.empty() && path_length > max_gathered_path)
    return "a path over 63 characters";
  return reason;
}

std::string upper_cased(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

void report_left_out(Window& window, std::string_view path, std::string_view reason) {
  show_message(window, message_lines({"Left out, " + std::string(reason) + ":", path}));
  dos::error_line("dspan: left out " + std::string(path) + ": " + std::string(reason));
}

void report_same_bare_name(Window& window, std::string_view path, std::string_view earlier) {
  show_message(window, message_lines({"Left out, name gathered before:", path,
                                      "gathered before as:", earlier}));
  dos::error_line("dspan: left out " + std::string(path) + ": the set already takes " +
                  std::string(earlier) + " under the same name");
}

FileRecord found_record(const dos::FindRecord& found, const std::string& path) {
  FileRecord record = gathered_record(path);
  const dos::DosDate date = dos::unpack_date(found.date);
  const dos::DosTime time = dos::unpack_time(found.time);
  record.month = static_cast<std::int16_t>(date.month);
  record.day = static_cast<std::int16_t>(date.day);
  record.year = static_cast<std::int16_t>(date.year);
  record.hour = static_cast<std::int16_t>(time.hour);
  record.minute = static_cast<std::int16_t>(time.minute);
  record.size = static_cast<std::int32_t>(found.size);
  record.disk = 0;
  return record;
}

/// What one gathering has taken so far, by upper-cased bare name: the path it came from.
using GatheredNames = std::unordered_map<std::string, std::string>;

/// Takes the file `found` names under `prefix`, the drive and directory its filespec gave, or
/// leaves it out.
void gather_one(const dos::FindRecord& found, const dos::PathParts& prefix, ScratchFile& scratch,
                Window& window, OldSetNames* old_set, GatheredNames& gathered) {
  const std::string_view bare_name = found.name;
  const std::string shown_path = prefix.drive + prefix.directory + found.name;
  const dos::PathParts parts = dos::split_path(bare_name);
  const std::string path =
      dos::make_path(prefix.drive, prefix.directory, parts.base, parts.extension);
  if (const auto reason = gathering_reason(bare_name, found.size, path.size()); !reason.empty()) {
    report_left_out(window, shown_path, reason);
    return;
  }
  // The index knows files by bare name only, and DOS ignores case: a second file of that name
  // from elsewhere would take the first one's place on the set.
  const auto [earlier, first_time] = gathered.try_emplace(upper_cased(bare_name), path);
  if (!first_time && !same_significant_name(earlier->second, path)) {
    report_same_bare_name(window, path, earlier->second);
    return;
  }
  FileRecord record = found_record(found, path);
  if (old_set != nullptr)
    match_old_set(record, bare_name, *old_set);
  scratch.append(record);
}

bool is_gathered_kind(const dos::FindRecord& found) {
  constexpr std::uint8_t not_files = dos::attribute::volume_label | dos::attribute::directory;
  return (found.attribute & not_files) == 0 && found.size != 0;
}

}  // namespace

void gather_files(std::span<const std::string> specifications, ScratchFile& scratch, Window& window,
                  FileTable* old_entries) {
  GatheredNames gathered;
  std::optional<OldSetNames> old_set;
  if (old_entries != nullptr)
    old_set.emplace(*old_entries);
  dos::FindRecord found;
  for (const std::string& specification : specifications) {
    const dos::PathParts prefix = dos::split_path(specification);
    for (int result = dos::find_first(specification, specification.size(), found); result == 0;
         result = dos::find_next(found)) {
      if (is_gathered_kind(found))
        gather_one(found, prefix, scratch, window, old_set ? &*old_set : nullptr, gathered);
    }
  }
}
