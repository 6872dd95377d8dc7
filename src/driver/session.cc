#include "driver/session.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/window.h"
#include "disks/checked_requests.h"
#include "dos/disk/find.h"
#include "dos/program_end.h"
#include "driver/disk_order.h"
#include "driver/session_messages.h"
#include "fill/assign.h"
#include "fill/destination_directory.h"
#include "fill/disk_numbering.h"
#include "table/file_table.h"
#include "table/gather.h"
#include "table/index_disk.h"
#include "table/index_file.h"
#include "table/listed_disks.h"
#include "table/update.h"

namespace {

/// Arguments 1 and 2 are the mode and the destination; the file specifications follow.
constexpr std::size_t first_specification = 2;

/// Asks for the old set's last disk and reads its index; the index stays there for now.
OldIndex open_old_set(RunContext& run) {
  window_message(run.window, update_request_message());
  window_message(run.window, "");
  const std::string path = index_path(run.destination);
  const std::size_t lines = wait_for_index_disk(run.window, path) / index_line_bytes;
  OldIndex old_set = read_old_index(path, lines);
  run.disks().old_set_read(listed_disks(old_set.entries), old_set.last_disk);
  return old_set;
}

/// Puts the right disk in the drive for the index: the set's highest disk, or the next one when
/// the index does not fit beside the files there. Returns the disk in the drive.
int place_index(const FileTable& table, int current_disk, RunContext& run) {
  if (table.back().disk > current_disk) {
    current_disk = table.back().disk;
    run.disks().ask_for(current_disk);
  }
  make_destination_directory(run, current_disk);
  // Dropped entries count here too: the room asked for is one line per record.
  const std::uint64_t index_bytes = std::uint64_t{table.size()} * index_line_bytes;
  if (index_bytes > measure_free_space(run, current_disk)) {
    ++current_disk;
    run.disks().ask_for(current_disk);
    make_destination_directory(run, current_disk);
  }
  return current_disk;
}

[[noreturn]] void end_session(SessionState& state, FileTable& table, int current_disk) {
  RunContext& run = state.run;
  sort_by_disk(table);
  current_disk = place_index(table, current_disk, run);
  std::optional<IndexTotals> totals = try_write_index(run.destination, table);
  while (!totals) {
    // A root directory with no entry left takes no index, as a disk with no room: the next
    // disk does, and the set's last disk is the one that holds it.
    ++current_disk;
    run.disks().ask_for(current_disk);
    current_disk = place_index(table, current_disk, run);
    totals = try_write_index(run.destination, table);
  }
  window_message(run.window, "");
  window_message(run.window, closing_summary(state.moved, *totals, table.back().disk));
  dos::end_with_closing_message(dos::end_message);
}

}  // namespace

void run_session(SessionState& state) {
  RunContext& run = state.run;
  run.disk_requests = std::make_unique<CheckedDiskRequests>(run);
  std::optional<OldIndex> old_set;
  if (state.new_set) {
    window_message(run.window, "Creating new disk set");
  } else {
    old_set = open_old_set(run);
    state.resume_disk = std::max(old_set->last_disk - 1, 1);
  }

  ScratchFile scratch;
  std::span<const std::string> specifications(state.arguments);
  const std::vector<std::string> gave_nothing = gather_files(
      specifications.subspan(first_specification), run, scratch, old_set ? &*old_set : nullptr);

  DiskNumbering numbering{state.new_set, {}, 0, state.resume_disk};
  if (old_set) {
    // The gathering went through and the table will hold the set: only now may disks change.
    check_update_fits_table(old_set->entries, scratch);
    remove_old_index(index_path(run.destination));
    numbering.freed_disks = update_old_set(old_set->entries, run, state.resume_disk, scratch);
    old_set.reset();
  }

  if (scratch.count() == 0)
    dos::end_with_error_report(nothing_gathered_report(gave_nothing));
  FileTable table = create_table_from_scratch(scratch);
  const int current_disk = assign_and_copy(table, run, numbering, state.moved);
  end_session(state, table, current_disk);
}
