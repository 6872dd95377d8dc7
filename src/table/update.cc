#include "table/update.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "console/prompt.h"
#include "dos/disk/files.h"
#include "dos/disk/paths.h"
#include "dos/program_end.h"
#include "table/left_out.h"
#include "table/message_text.h"
#include "table/own_sources.h"

namespace {

bool is_newer(const FileRecord& record, const FileRecord& entry) {
  // Within one minute the size is all that tells a changed file from its copy.
  return minute_of(record) > minute_of(entry) ||
         (minute_of(record) == minute_of(entry) && record.size != entry.size);
}

void take_moment_and_size(FileRecord& to, const FileRecord& from) {
  set_minute(to, minute_of(from));
  to.size = from.size;
}

/// Drops `record` from the table: neither copied nor listed. Kept on `disk`, a placed file's,
/// so that it is never taken for one still to copy.
void drop(FileRecord& record, int disk) {
  record.size = 0;
  record.disk = static_cast<std::int16_t>(disk);
}

/// The name between the first and the last non-blank character of the entry's name.
std::string_view trimmed_name(const FileRecord& entry) {
  return without_surrounding_blanks(std::string_view(entry.name.data(), entry.name.size()));
}

std::string old_path(std::string_view destination, std::string_view name) {
  return std::string(destination) + '\\' + std::string(name);
}

bool wants_rename(RunContext& run, std::string_view name) {
  show_message(run.window, message_lines({"Delete or Rename old version of:",
                                          old_path(run.destination, name) + " (D/R)?"}));
  const int key = wait_for_key();
  return key == 'R' || key == 'r';
}

void delete_copy(RunContext& run, std::string_view name, int disk, std::vector<int>& freed_disks) {
  const std::string path = old_path(run.destination, name);
  if (!dos::delete_file(path).ok())
    dos::end_with_closing_message("/DSPAN: Delete failure!...Aborted!");
  run.disks().removed(disk, name);
  show_message(run.window, path + " deleted");
  show_message(run.window, "");
  if (freed_disks.empty() || freed_disks.back() != disk)
    freed_disks.push_back(disk);
}

/// Every name the set goes by while its outdated copies are handled: the old entries, the
/// gathered files (their copies come onto the disks later) and, as they come, the renamed ones.
SetNames names_of_the_set(const FileTable& old_entries, const ScratchFile& scratch) {
  SetNames names;
  for (const FileRecord& entry : old_entries)
    names.add(trimmed_name(entry));
  for (const FileRecord& gathered : scratch.records()) {
    const dos::PathParts parts = dos::split_path(significant_name(gathered));
    names.add(parts.base + parts.extension);
  }
  return names;
}

/// Renames the copy to the first name of hyphens and the old name that is free on its disk and
/// no other file's in the set; returns that name.
std::string rename_copy(RunContext& run, std::string_view name, SetNames& set_names, int disk) {
  const std::string path = old_path(run.destination, name);
  const auto taken = [&set_names](std::string_view candidate) {
    return set_names.holds(candidate);
  };
  std::string candidate = next_usable_rename(name, taken);
  while (!candidate.empty() && !dos::rename_file(path, old_path(run.destination, candidate)).ok())
    candidate = next_usable_rename(candidate, taken);
  if (candidate.empty())
    dos::end_with_closing_message("/DSPAN: Rename failure!");
  set_names.add(candidate);
  run.disks().renamed(disk, name, candidate);
  show_message(run.window, "Renamed to " + candidate);
  show_message(run.window, "");
  return candidate;
}

/// The outdated copy of `entry` on `disk` is the very file the gathered `source` reads: it is
/// left as it is and listed as it is now. A source still to be copied is left out of the set.
void leave_source_alone(FileRecord& entry, int disk, FileRecord& source, Window& window) {
  entry.disk = static_cast<std::int16_t>(disk);
  // A source that took over another copy carries that copy's date and size, not its own.
  if (source.disk != 0)
    return;
  take_moment_and_size(entry, source);
  report_file_left_out(window, significant_name(source), on_the_destination_drive);
  drop(source, disk);
}

/// Whether any copy is outdated, so that the sources need looking at.
bool any_outdated(const FileTable& old_entries) {
  return std::any_of(old_entries.begin(), old_entries.end(),
                     [](const FileRecord& entry) { return entry.disk < 0; });
}

}  // namespace

namespace {

std::string_view name_of(const FileRecord* entry) {
  return without_trailing_blanks(significant_name(*entry));
}

/// Orders names as DOS compares them, letter case ignored.
bool name_before(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return dos::upper_case(x) < dos::upper_case(y);
  });
}

}  // namespace

OldSetNames::OldSetNames(FileTable& entries) {
  // The table stays put while a gathering is matched: only the entries' disks change.
  by_name_.reserve(entries.size());
  for (FileRecord& entry : entries)
    by_name_.push_back(&entry);
  std::stable_sort(by_name_.begin(), by_name_.end(), [](const FileRecord* a, const FileRecord* b) {
    return name_before(name_of(a), name_of(b));
  });
}

std::span<FileRecord* const> OldSetNames::named(std::string_view bare_name) const {
  const std::string_view name = without_trailing_blanks(bare_name);
  const auto first =
      std::partition_point(by_name_.begin(), by_name_.end(),
                           [name](const FileRecord* e) { return name_before(name_of(e), name); });
  const auto last = std::partition_point(first, by_name_.end(), [name](const FileRecord* e) {
    return !name_before(name, name_of(e));
  });
  return {first, last};
}

void match_old_set(FileRecord& record, std::string_view bare_name, FileTable& old_entries) {
  OldSetNames names(old_entries);
  match_old_set(record, bare_name, names);
}

void match_old_set(FileRecord& record, std::string_view bare_name, OldSetNames& old_set) {
  // Every copy the set lists under the name is the file's: each outdated one is to be cleared
  // away before a new copy may take the name on some disk.
  FileRecord* holder = nullptr;
  for (FileRecord* entry : old_set.named(bare_name)) {
    if (is_newer(record, *entry))
      entry->disk = static_cast<std::int16_t>(-std::abs(entry->disk));
    else if (holder == nullptr)
      holder = entry;
  }
  record.disk = 0;
  // An earlier gathered file may have taken this copy over or outdated it: this one is the same
  // file again. A record on a negative disk could be neither copied nor listed.
  if (holder == nullptr || holder->disk <= 0)
    return;
  if (without_trailing_blanks(significant_name(*holder)) != bare_name) {
    // The copy's name differs in case alone: the index must go on naming it as its disk does.
    drop(record, holder->disk);
    return;
  }
  // The copy stays as it is on its disk, and the index must list it so.
  take_moment_and_size(record, *holder);
  record.disk = holder->disk;
  holder->disk = 0;
}

void check_update_fits_table(const FileTable& old_entries, const ScratchFile& scratch) {
  // The answers to come are not known yet: every outdated copy may be renamed and stay.
  const auto staying = std::count_if(old_entries.begin(), old_entries.end(),
                                     [](const FileRecord& entry) { return entry.disk != 0; });
  if (scratch.count() + static_cast<std::size_t>(staying) > max_records)
    dos::end_with_error_report("dspan: more than 32767 files for one disk set");
}

std::vector<int> update_old_set(FileTable& old_entries, RunContext& run, int resume_disk,
                                ScratchFile& scratch) {
  DiskRequests& requests = run.disks();
  std::vector<int> freed_disks;
  int disk_asked_for = 0;
  SetNames set_names = names_of_the_set(old_entries, scratch);
  // Taken before the entries that stay join the gathered files in the scratch file.
  std::optional<OwnSources> sources;
  if (any_outdated(old_entries))
    sources.emplace(scratch);
  // The copies handled so far, by disk and name: an index may list one copy twice.
  std::set<std::pair<int, std::string>> handled;
  for (FileRecord& entry : old_entries) {
    if (entry.disk > 0)
      scratch.append(entry);
    if (entry.disk >= 0)
      continue;
    const int disk = -entry.disk;
    const std::string name(trimmed_name(entry));
    if (name.empty()) {
      if (disk != disk_asked_for)
        requests.ask_for(disk);
      dos::end_with_closing_message("XNAM NAME ERROR");
    }
    if (!handled.emplace(disk, name).second)
      continue;
    // The copy must be on the disk before the question; a disk swapped while the question
    // waited is judged again, and the question asked again.
    const RequiredFile copy{name, entry.size};
    std::optional<std::size_t> source;
    bool rename = false;
    for (;;) {
      requests.ask_for_holding(disk, copy);
      source = sources->source_at(old_path(run.destination, name));
      if (source)
        break;
      rename = wants_rename(run, name);
      if (requests.still_holding(disk, copy))
        break;
    }
    disk_asked_for = disk;
    if (source) {
      leave_source_alone(entry, disk, scratch.records()[*source], run.window);
      scratch.append(entry);
      continue;
    }
    if (!rename) {
      delete_copy(run, name, disk, freed_disks);
      continue;
    }
    // The renamed copy stays on its disk and is listed under its new name.
    entry.name = listed_record(rename_copy(run, name, set_names, disk)).name;
    entry.disk = static_cast<std::int16_t>(disk);
    scratch.append(entry);
  }
  freed_disks.push_back(resume_disk);
  FileTable().swap(old_entries);
  return freed_disks;
}
