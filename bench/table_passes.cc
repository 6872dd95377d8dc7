// Times the work done on a full table of 32,767 files: the duplicate pass, the size sort, the
// filling decisions and the disk sort. The real functions run on a table gathered from real
// files; the filling runs for real, copies and all, onto drive A, and the time spent inside the
// copier is measured around each call and taken off.
//
//   DSPAN_DRIVE_A=DEST table_passes 'SRC/*.*' < key-for-disk-1

#include <chrono>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/window.h"
#include "disks/checked_requests.h"
#include "dos/disk/key_wait.h"
#include "dos/memory.h"
#include "dos/program_end.h"
#include "dos/screen/terminal.h"
#include "driver/disk_order.h"
#include "fill/assign.h"
#include "fill/copy.h"
#include "fill/disk_numbering.h"
#include "fill/table_order.h"
#include "table/file_table.h"
#include "table/gather.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Time spent inside the copier, summed over its calls.
double copying_seconds = 0;
int copies = 0;

template <typename Work>
double timed(Work work) {
  const Clock::time_point start = Clock::now();
  work();
  return seconds_since(start);
}

/// The real copier, timed.
CopyOutcome timed_copy_one_file(FileRecord& record, RunContext& run, std::span<std::byte> buffer) {
  const Clock::time_point start = Clock::now();
  const CopyOutcome outcome = copy_one_file(record, run, buffer);
  copying_seconds += seconds_since(start);
  ++copies;
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: DSPAN_DRIVE_A=DEST table_passes 'SRC/*.*'\n");
    return 2;
  }
  RunContext run;
  Window& window = run.window;
  try {
    dos::terminal_start();
    window_open(window, "table passes");
    ScratchFile scratch;
    const std::vector<std::string> specifications{argv[1]};
    run.destination = "A:";
    gather_files(specifications, run, scratch, nullptr);
    FileTable table = create_table_from_scratch(scratch);

    // The first two passes alone, on a copy of the table, to show their share.
    FileTable alone = table;
    const double duplicates = timed([&] { drop_duplicates(alone); });
    const double size_sort = timed([&] { sort_by_size(alone); });

    DiskNumbering numbering;
    MoveCounters moved;
    run.drive = 1;
    run.disk_requests = std::make_unique<CheckedDiskRequests>(run);
    const double filling =
        timed([&] { assign_and_copy(table, run, numbering, moved, timed_copy_one_file); });
    const double disk_sort = timed([&] { sort_by_disk(table); });
    const double decisions = filling - copying_seconds;

    // Not timed: leaves nothing dirty for the benchmarks that follow.
    dos::before_key_wait();

    std::printf("records %zu\n", table.size());
    std::printf("copies %d\n", copies);
    std::printf("copy_buffer_bytes %d\n", int{dos::largest_free_block()} * 1024 - 10240);
    std::printf("duplicate_pass %.6f\n", duplicates);
    std::printf("size_sort %.6f\n", size_sort);
    std::printf("assign_and_copy %.6f\n", filling);
    std::printf("inside_copier %.6f\n", copying_seconds);
    std::printf("assign_less_copies %.6f\n", decisions);
    std::printf("disk_sort %.6f\n", disk_sort);
    std::printf("passes_total %.6f\n", decisions + disk_sort);
    return 0;
  } catch (const dos::ProgramEnd& end) {
    std::fprintf(stderr, "table_passes: the run ended: %s\n", end.text.c_str());
    return 1;
  }
}
