#include "driver/session.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
OldIndex open_old_set(SessionState& state, DiskRequests& requests) {
  window_message(state.window, update_request_message());
  window_message(state.window, "");
  const std::string path = index_path(state.destination);
  const std::size_t lines = wait_for_index_disk(state.window, path) / index_line_bytes;
  OldIndex old_set = read_old_index(path, lines);
  requests.old_set_read(listed_disks(old_set.entries), old_set.last_disk);
  return old_set;
}

/// Puts the right disk in the drive for the index: the set's highest disk, or the next one when
/// the index does not fit beside the files there. Returns the disk in the drive.
int place_index(const FileTable& table, int current_disk, const SessionState& state, Window& window,
                DiskRequests& requests) {
  if (table.back().disk > current_disk) {
    current_disk = table.back().disk;
    requests.ask_for(current_disk);
  }
  const auto judge_new_disk = [&] { requests.judge_again(current_disk); };
  make_destination_directory(state.destination, window, judge_new_disk);
  // Dropped entries count here too: the room asked for is one line per record.
  const std::uint64_t index_bytes = std::uint64_t{table.size()} * index_line_bytes;
  if (index_bytes > measure_free_space(state.drive, current_disk, window)) {
    ++current_disk;
    requests.ask_for(current_disk);
    make_destination_directory(state.destination, window, judge_new_disk);
  }
  return current_disk;
}

[[noreturn]] void end_session(SessionState& state, FileTable& table, int current_disk,
                              DiskRequests& requests) {
  sort_by_disk(table);
  current_disk = place_index(table, current_disk, state, state.window, requests);
  std::optional<IndexTotals> totals = try_write_index(state.destination, table);
  while (!totals) {
    // A root directory with no entry left takes no index, as a disk with no room: the next
    // disk does, and the set's last disk is the one that holds it.
    ++current_disk;
    requests.ask_for(current_disk);
    current_disk = place_index(table, current_disk, state, state.window, requests);
    totals = try_write_index(state.destination, table);
  }
  window_message(state.window, "");
  window_message(state.window, closing_summary(state.moved, *totals, table.back().disk));
  dos::end_with_closing_message(dos::end_message);
}

}  // namespace

void run_session(SessionState& state) {
  CheckedDiskRequests requests(state.destination, state.drive, state.window);
  std::optional<OldIndex> old_set;
  if (state.new_set) {
    window_message(state.window, "Creating new disk set");
  } else {
    old_set = open_old_set(state, requests);
    state.resume_disk = std::max(old_set->last_disk - 1, 1);
  }

  ScratchFile scratch;
  std::span<const std::string> specifications(state.arguments);
  const std::vector<std::string> gave_nothing =
      gather_files(specifications.subspan(first_specification), state.destination, scratch,
                   state.window, old_set ? &*old_set : nullptr);

  DiskNumbering numbering{state.new_set, {}, 0, state.resume_disk};
  if (old_set) {
    // The gathering went through and the table will hold the set: only now may disks change.
    check_update_fits_table(old_set->entries, scratch);
    remove_old_index(index_path(state.destination));
    numbering.freed_disks = update_old_set(old_set->entries, state.destination, state.resume_disk,
                                           scratch, state.window, requests);
    old_set.reset();
  }

  if (scratch.count() == 0)
    dos::end_with_error_report(nothing_gathered_report(gave_nothing));
  FileTable table = create_table_from_scratch(scratch);
  const int current_disk = assign_and_copy(table, state.destination, state.drive, numbering,
                                           state.moved, state.window, requests);
  end_session(state, table, current_disk, requests);
}
