#include "table/gather.h"

#include <memory_resource>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "console/composed_message.h"
#include "dos/disk/blank_disk.h"
#include "dos/disk/dates.h"
#include "dos/disk/drives.h"
#include "dos/disk/file_identity.h"
#include "dos/disk/find.h"
#include "dos/disk/paths.h"
#include "dos/program_end.h"
#include "dos/screen/console_output.h"
#include "table/index_file.h"
#include "table/left_out.h"
#include "table/listable.h"
#include "table/update.h"

namespace {

/// The drive and directory a specification names, as typed: everything before its last
/// component. Taken whole, for a source path may be as long as the host allows.
std::string specification_prefix(std::string_view specification) {
  specification = specification.substr(0, specification.find('\0'));
  return std::string(specification.substr(0, dos::last_component_start(specification)));
}

/// Puts in `path` the file pattern with its last component replaced by the found name. The
/// prefix ends with its drive or a separator; a name the gathering can take holds no drive and no
/// separator, and only such a name's path is looked at.
void put_source_path(std::string& path, std::string_view prefix, std::string_view bare_name) {
  path.assign(prefix);
  path += dos::up_to_nul(bare_name);
}

/// The set's own disks are never its sources: the disk in the drive changes as the run goes on.
struct DestinationDrive {
  char letter;
  std::optional<std::uint32_t> empty_disk_room;  ///< of its declared medium, when it has one

  bool is_named_in(std::string_view path) const {
    return path.size() >= 2 && path[1] == ':' &&
           dos::upper_case(path[0]) == dos::upper_case(letter);
  }
  bool holds(std::string_view path) const {
    if (is_named_in(path))
      return true;
    const std::optional<std::string> host = dos::host_path(path);
    return host && dos::lies_on_drive(*host, letter);
  }
};

/// Why a found file does not go into the set; empty when it does.
std::string_view gathering_reason(const dos::FindRecord& found, std::string_view path,
                                  const DestinationDrive& destination) {
  const std::string_view reason = left_out_reason(found.name, found.size);
  if (!reason.empty())
    return reason;
  if (destination.holds(path))
    return on_the_destination_drive;
  return {};
}

/// A file that not even an empty disk takes would be asked a disk for, again and again.
std::string whole_disk_reason(const dos::FindRecord& found, const DestinationDrive& destination) {
  if (!destination.empty_disk_room || found.size <= *destination.empty_disk_room)
    return {};
  return "larger than a whole disk of this medium: " +
         std::to_string(*destination.empty_disk_room) + " bytes";
}

void report_same_bare_name(Window& window, std::string_view path, std::string_view earlier) {
  report_left_out(
      window,
      left_out_message(path, "name gathered before").words("gathered before as:").name(earlier),
      dos::named_report("left out " + std::string(path) + ": the set already takes " +
                        std::string(earlier) + " under the same name"));
}

/// Only the files a specification names are gathered: what a folder holds needs its own.
void report_not_entered(Window& window, std::string_view folder) {
  show_composed(window, ComposedMessage().words("Not entered, a folder:").name(folder));
  dos::report_line(
      dos::named_report("not entered " + std::string(folder) +
                        ": a folder; its files need a specification of their own, as " +
                        std::string(folder) + "\\*.*"));
}

/// `unreadable`: why the directory a file specification names could not be read; empty when it
/// could.
void report_nothing_from(Window& window, std::string_view specification, bool matched_any,
                         std::string_view unreadable) {
  ComposedMessage message = ComposedMessage().words("No file gathered from:").name(specification);
  if (!unreadable.empty())
    message.words("Its directory cannot be read: " + std::string(unreadable));
  show_composed(window, message);
  const std::string why = !unreadable.empty()
                              ? "its directory cannot be read: " + std::string(unreadable)
                          : matched_any ? "every file it matches is left out"
                                        : "it matches no file";
  dos::report_line(
      dos::named_report("no file gathered from '" + std::string(specification) + "': " + why));
}

FileRecord found_record(const dos::FindRecord& found, const std::string& path) {
  FileRecord record = gathered_record(path);
  set_minute(record, dos::unpack_minute(found.date, found.time));
  record.size = static_cast<std::int32_t>(found.size);
  record.disk = 0;
  return record;
}

/// What one gathering has taken so far, by upper-cased bare name: the number of its record in
/// the scratch file, which holds the path it came from. Its nodes are let go together, at the
/// end of the gathering.
using GatheredNames = std::pmr::unordered_map<std::string, std::size_t>;

/// What the gathering of one run carries from file to file.
struct Gatherer {
  DestinationDrive destination;
  ScratchFile& scratch;
  Window& window;
  OldSetNames* old_set;
  std::string_view set_directory;  ///< the destination, where the set's copies are
  int disk_in_drive;               ///< mode U: the old set's last disk, where its index was found
  GatheredNames gathered;
  std::string path;  ///< the source path of the file being taken; its buffer serves every file

  /// A source on the disk in the drive that is the set's own copy there is no source, but the
  /// copy stays in the set: its entry lists it as it is now, edited by the user or not.
  void list_own_copy_as_it_is(const dos::FindRecord& found) {
    const std::optional<dos::FileIdentity> source = dos::identity_to_read(path);
    if (!source)
      return;
    for (FileRecord* entry : old_set->named(found.name)) {
      const std::string copy = std::string(set_directory) + "\\" +
                               std::string(without_trailing_blanks(significant_name(*entry)));
      if (entry->disk != disk_in_drive || dos::identity_to_read(copy) != source)
        continue;
      const FileRecord now = found_record(found, path);
      set_minute(*entry, minute_of(now));
      entry->size = now.size;
    }
  }

  /// Takes the file `found` names under `prefix`, the drive and directory its specification
  /// gave, or leaves it out. True when it was taken.
  bool take(const dos::FindRecord& found, const std::string& prefix) {
    const std::string_view bare_name = found.name;
    put_source_path(path, prefix, bare_name);
    if (const auto reason = gathering_reason(found, path, destination); !reason.empty()) {
      if (reason == on_the_destination_drive && old_set != nullptr)
        list_own_copy_as_it_is(found);
      report_file_left_out(window, prefix + found.name, reason);
      return false;
    }
    if (const std::string reason = whole_disk_reason(found, destination); !reason.empty()) {
      report_file_left_out(window, prefix + found.name, reason);
      return false;
    }
    // The index knows files by bare name only, and DOS ignores case: a second file of that
    // name from elsewhere would take the first one's place on the set.
    const auto [earlier, first_time] =
        gathered.try_emplace(dos::upper_cased(bare_name), scratch.count());
    if (!first_time) {
      const std::string earlier_path(significant_name(scratch.records()[earlier->second]));
      if (!same_significant_name(earlier_path, path)) {
        report_same_bare_name(window, path, earlier_path);
        return false;
      }
    }
    FileRecord record = found_record(found, path);
    if (old_set != nullptr)
      match_old_set(record, bare_name, *old_set);
    scratch.append(record);
    return true;
  }
};

bool is_gathered_kind(const dos::FindRecord& found) {
  constexpr std::uint8_t not_files = dos::attribute::volume_label | dos::attribute::directory;
  return (found.attribute & not_files) == 0;
}

bool is_folder_below(const dos::FindRecord& found) {
  const std::string_view name = found.name;
  return (found.attribute & dos::attribute::directory) != 0 && name != "." && name != "..";
}

}  // namespace

std::vector<std::string> gather_files(std::span<const std::string> specifications, RunContext& run,
                                      ScratchFile& scratch, OldIndex* old_index,
                                      std::size_t* left_out) {
  const std::string_view destination = run.destination;
  Window& window = run.window;
  std::optional<OldSetNames> old_set;
  if (old_index != nullptr)
    old_set.emplace(old_index->entries);
  const char letter = destination.empty() ? '\0' : destination.front();
  std::pmr::monotonic_buffer_resource names_taken;
  Gatherer gatherer{{letter, dos::empty_disk_room(destination)},
                    scratch,
                    window,
                    old_set ? &*old_set : nullptr,
                    destination,
                    old_index != nullptr ? old_index->last_disk : 0,
                    GatheredNames(&names_taken),
                    {}};
  std::vector<std::string> gave_nothing;
  dos::FindRecord found;
  for (const std::string& specification : specifications) {
    const std::string prefix = specification_prefix(specification);
    bool matched_any = false;
    bool took_any = false;
    for (dos::Status result = dos::find_first(specification, found); result.ok();
         result = dos::find_next(found)) {
      if (!is_gathered_kind(found)) {
        if (is_folder_below(found))
          report_not_entered(window, prefix + found.name);
        continue;
      }
      matched_any = true;
      const bool taken = gatherer.take(found, prefix);
      took_any = taken || took_any;
      if (!taken && left_out != nullptr)
        ++*left_out;
    }
    if (!took_any) {
      report_nothing_from(window, specification, matched_any, found.unreadable);
      gave_nothing.push_back(specification);
    }
  }
  return gave_nothing;
}

std::string nothing_gathered_report(std::span<const std::string> specifications) {
  std::string report = "dspan: no files for the file table";
  if (specifications.empty())
    return report;
  report += ": nothing gathered from";
  for (const std::string& specification : specifications)
    report += " '" + specification + "'";
  return report;
}
