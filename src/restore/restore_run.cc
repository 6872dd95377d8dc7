#include "restore/restore_run.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "companion/listed_check.h"
#include "companion/reports.h"
#include "companion/set_index.h"
#include "console/composed_message.h"
#include "console/text_fields.h"
#include "dos/disk/directories.h"
#include "dos/disk/drives.h"
#include "dos/disk/find.h"
#include "dos/memory.h"
#include "dos/program_end.h"
#include "restore/chosen_files.h"
#include "restore/restore_file.h"

namespace {

/// The memory left free beside the copy buffer, as the copier leaves it.
constexpr std::size_t kept_free_kilobytes = 10;

/// `name` in the directory `target`, joined as the target is written: a DOS path with '\', a
/// host path with '/'.
std::string target_path(std::string_view target, std::string_view name) {
  // A colon in second place marks a DOS path: "C:\OUT" and "A.TXT" give "C:\OUT\A.TXT", while
  // "restored" gives "restored/A.TXT". A separator already at the end is not doubled.
  const bool dos_path = target.size() >= 2 && target[1] == ':';
  const char separator = dos_path ? '\\' : '/';
  std::string path(target);
  if (path.empty() || (path.back() != separator && path.back() != '/'))
    path += separator;
  return path + std::string(name);
}

/// Whether the directory `target` lies on the set's drive by its letter, or, however it is
/// spelt, on a disk the run has seen there: writing there would change the set.
bool lies_on_set_disk(std::string_view target, char letter, const CheckedDiskRequests& requests) {
  if (target.size() >= 2 && target[1] == ':' && (target[0] | 0x20) == (letter | 0x20))
    return true;
  const std::optional<std::string> resolved = dos::resolved_path(target);
  return resolved && requests.seen_disk_holds(*resolved);
}

/// Refuses the target when it lies on a disk of the set seen so far; checked after every key
/// wait, so that a disk's own folder is refused once that disk is in the drive.
void check_target(const Companion& program, std::string_view set, std::string_view target,
                  const CheckedDiskRequests& requests) {
  if (lies_on_set_disk(target, set[0], requests))
    dos::end_with_error_report(std::string(program.name) + ": the target " + std::string(target) +
                               " lies on the set's drive; its disks are never written");
}

void make_target(const Companion& program, std::string_view target) {
  if (!dos::make_host_directories(target).ok())
    dos::end_with_error_report(std::string(program.name) + ": cannot make the directory " +
                               std::string(target));
}

/// What a restore needs at each file.
struct RestoreState {
  RunContext& run;
  std::string_view target;
  std::span<std::byte> buffer;
  RestoreCounts counts;
  Reports& reports;
};

void restore_one(const IndexLine& file, RestoreState& state) {
  const std::string_view set = state.run.destination;
  const std::string copy = set_path(set, file.name);
  const std::string target = target_path(state.target, file.name);
  show_composed(state.run.window, ComposedMessage().name(copy));
  if (dos::entry_exists(target)) {
    ++state.counts.kept;
    state.reports.report(target, "kept, a file of that name is already there");
    return;
  }
  const std::optional<dos::FindRecord> found = dos::find_entry(copy);
  if (!found || (found->attribute & dos::attribute::directory) != 0) {
    ++state.counts.missing;
    state.reports.report(on_disk(set, file.name, file.disk), "missing, not restored");
    return;
  }
  if (const std::string difference = listed_difference(file, *found); !difference.empty()) {
    ++state.counts.differing;
    state.reports.report(on_disk(set, file.name, file.disk), difference + "; restored as found");
  }
  std::uint64_t bytes = 0;
  dos::Status unread;
  switch (restore_file(copy, *found, target, state.buffer, bytes, unread)) {
    case Restored::whole:
      ++state.counts.restored;
      state.counts.bytes += static_cast<std::int64_t>(bytes);
      break;
    case Restored::kept:
      ++state.counts.kept;
      state.reports.report(target, "kept, a file of that name came meanwhile");
      break;
    case Restored::copy_unreadable:
      state.reports.report(on_disk(set, file.name, file.disk),
                           "cannot be read: " + dos::status_words(unread));
      break;
    case Restored::not_written:
      state.reports.report(target, "cannot be written");
      break;
  }
}

[[noreturn]] void end_restore(const Companion& program, Window& window, const RestoreCounts& counts,
                              const Reports& reports) {
  window_message(window, "");
  window_message(window, restore_summary(counts));
  // Ends by throwing, so the callers' locals, the copy buffer among them, are released on the way
  // out. Even an unmatched name alone gives reported_status.
  throw dos::ProgramEnd{dos::ProgramEnd::Kind::closing_message,
                        std::string(program.closing) + ": $End",
                        reports.count() > 0 ? reported_status : 0};
}

}  // namespace

std::string restore_summary(const RestoreCounts& counts) {
  // The lines have no line breaks; padding the first three to the window's width makes each fill a
  // row.
  return padded(number_field(counts.restored, 10) + " files restored.", window_line_width) +
         padded(number_field(counts.bytes, 10) + " bytes.", window_line_width) +
         padded(number_field(counts.kept, 10) + " kept, already there.", window_line_width) +
         number_field(counts.missing, 10) + " missing, " + number_field(counts.differing, 5) +
         " differing.";
}

void run_restore(const Companion& program, RunContext& run, std::string_view target,
                 std::span<const std::string> names) {
  const CheckedDiskRequests& requests = take_set_disks(run);
  Reports reports(program, run.window);
  const SetIndex index = read_set_index(program, run);
  ChosenFiles chosen = choose_files(index.files, names);
  // Each disk is asked for once, in ascending order, whatever order the index lines come in.
  std::stable_sort(chosen.files.begin(), chosen.files.end(),
                   [](const IndexLine* a, const IndexLine* b) { return a->disk < b->disk; });
  for (const std::string& name : chosen.unmatched)
    reports.report(name, "no file of the set has that name");
  check_target(program, run.destination, target, requests);

  const std::size_t buffer_size =
      (std::size_t{dos::largest_free_block()} - kept_free_kilobytes) * 1024;
  const auto buffer_bytes = std::make_unique<std::byte[]>(buffer_size);
  RestoreState state{run, target, {buffer_bytes.get(), buffer_size}, {}, reports};
  std::size_t next = 0;
  bool target_made = false;
  while (next < chosen.files.size()) {
    const int disk = chosen.files[next]->disk;
    run.disks().ask_for(disk);
    check_target(program, run.destination, target, requests);
    // Made only now: a folder that turns out to be a disk of the set is never written.
    if (!target_made)
      make_target(program, target);
    target_made = true;
    for (; next < chosen.files.size() && chosen.files[next]->disk == disk; ++next)
      restore_one(*chosen.files[next], state);
  }
  end_restore(program, run.window, state.counts, reports);
}
