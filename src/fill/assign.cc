// Filling the disks of the set: the copy buffer, the opening messages and the filling loop.

#include "fill/assign.h"

#include <algorithm>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <unordered_set>

#include "console/composed_message.h"
#include "console/prompt.h"
#include "console/text_fields.h"
#include "disks/disk_prompts.h"
#include "dos/disk/free_space.h"
#include "dos/memory.h"
#include "dos/program_end.h"
#include "fill/copy.h"
#include "fill/destination_directory.h"
#include "fill/disk_numbering.h"
#include "fill/earlier_index.h"
#include "fill/table_order.h"
#include "table/bare_name.h"

namespace {

/// What DOS reports as sectors per cluster for a drive that is not there.
constexpr std::uint16_t missing_drive = 65535;

/// The memory left free beside the copy buffer.
constexpr std::int32_t memory_kept_free = 10240;

std::string not_ready_text(int drive) {
  return padded(std::string("Drive ") + prompt_drive_letter(drive) + ": is not ready",
                window_line_width) +
         "Press <ESCAPE> to end, or";
}

ComposedMessage waiting_file_message(int disk, const FileRecord& waiting) {
  return ComposedMessage()
      .words("Disk " + std::to_string(disk) + " took no file. Still waiting:")
      .name(significant_name(waiting))
      .words(std::to_string(waiting.size) + " bytes")
      .words(
          "Insert a larger medium, or press <ESCAPE>: the set is then left without an index, "
          "to be rebuilt with mode L.");
}

/// The copy buffer: all of the largest free block but 10 KB.
struct CopyBuffer {
  std::unique_ptr<std::byte[]> bytes;
  std::size_t size = 0;
};

CopyBuffer allocate_copy_buffer() {
  const std::int32_t size =
      static_cast<std::int32_t>(dos::largest_free_block()) * 1024 - memory_kept_free;
  if (size <= 0)
    dos::end_with_closing_message("/DSPAN: Memory allocation error");
  CopyBuffer buffer;
  buffer.size = static_cast<std::size_t>(size);
  buffer.bytes.reset(new (std::nothrow) std::byte[buffer.size]);
  if (!buffer.bytes)
    dos::end_with_closing_message("/DSPAN: Memory allocation error");
  return buffer;
}

void show_opening_messages(const FileTable& table, Window& window) {
  // Dropped entries stand last, so the first record still to copy is the largest one.
  const auto first = std::find_if(table.begin(), table.end(),
                                  [](const FileRecord& record) { return record.disk == 0; });
  if (first == table.end())
    return;
  window_message(window, "Largest file to transfer this session  is " +
                             number_field(first->size, 10) + " bytes long.");
  window_message(window, "Transferring:");
}

bool fits(const FileRecord& record, std::uint32_t free_space) {
  return static_cast<std::int64_t>(record.size) <= static_cast<std::int64_t>(free_space);
}

/// Records that can still be copied, found past a position without walking over the ones
/// already placed. Relies on the table being ordered by size, largest first.
class OpenRecords {
 public:
  explicit OpenRecords(const FileTable& table) : table_(table), next_(table.size() + 1) {
    find_again();
  }

  /// Looks at every record anew, once records have moved.
  void find_again() {
    for (std::size_t i = 0; i <= table_.size(); ++i)
      next_[i] = i;
    for (std::size_t i = 0; i < table_.size(); ++i)
      if (!is_open(table_[i]))
        close(i);
  }

  static bool is_open(const FileRecord& record) { return record.disk == 0 && record.size != 0; }

  /// Called once the record at `position` has its disk.
  void close(std::size_t position) { next_[position] = position + 1; }

  /// The first open record past `position` that fits, or the table's size when none does.
  std::size_t first_fitting_after(std::size_t position, std::uint32_t free_space) {
    // Sizes only fall along the table, so the records that fit are all those from one place on.
    const auto fitting = std::partition_point(
        table_.begin() + static_cast<std::ptrdiff_t>(position) + 1, table_.end(),
        [free_space](const FileRecord& record) { return !fits(record, free_space); });
    return open_from(static_cast<std::size_t>(fitting - table_.begin()));
  }

 private:
  std::size_t open_from(std::size_t position) {
    std::size_t found = position;
    while (next_[found] != found)
      found = next_[found];
    // Later searches jump straight past the records closed on the way.
    while (next_[position] != found) {
      const std::size_t later = next_[position];
      next_[position] = found;
      position = later;
    }
    return found;
  }

  const FileTable& table_;
  std::vector<std::size_t> next_;
};

/// The disks of the run's drive, asked for through its disk requests, each copy told there.
struct DriveDisks : FillingDisks {
  DriveDisks(RunContext& run_, CopyBuffer& buffer_, FileCopier copy_file_)
      : run(run_), buffer(buffer_), copy_file(copy_file_) {}

  std::uint32_t free_space(int disk) override { return measure_free_space(run, disk); }

  void insert(int disk) override { run.disks().ask_for(disk); }

  void prepare(int disk) override {
    make_destination_directory(run, disk);
    remove_earlier_index(run);
  }

  CopyOutcome copy(FileRecord& record, int disk) override {
    const std::span<std::byte> bytes(buffer.bytes.get(), buffer.size);
    const CopyOutcome outcome = copy_file(record, run, bytes);
    if (outcome == CopyOutcome::copied) {
      run.disks().copied(disk, bare_name(significant_name(record)), record.size);
    }
    return outcome;
  }

  RunContext& run;
  CopyBuffer& buffer;
  FileCopier copy_file;
};

/// One disk at a time, the largest remaining file that fits, until every file has a disk.
struct Filling {
  FileTable& table;
  DiskNumbering& numbering;
  MoveCounters& moved;
  Window& window;
  FillingDisks& disks;
  OpenRecords open;
  int current_disk = 0;
  bool disk_took_a_file = false;  ///< since the disk in the drive was asked for
  bool directory_made = false;    ///< the destination's directory, on the disk in the drive
  /// Sources seen changed once since the disk in the drive was asked for.
  std::unordered_set<std::string> changed_sources{};

  /// How one copy went for the filling.
  enum class Placed { on_this_disk, left_for_the_next, changed };

  /// Copies the record at `position`.
  Placed copy(std::size_t position) {
    FileRecord& record = table[position];
    const CopyOutcome outcome = disks.copy(record, current_disk);
    if (outcome == CopyOutcome::source_changed)
      return Placed::changed;
    if (outcome == CopyOutcome::no_entry_left) {
      // Like a disk with no room: nothing more goes on it, and the file waits for the next.
      next_disk(record);
      return Placed::left_for_the_next;
    }
    moved.files += 1;
    moved.bytes += record.size;
    record.disk = static_cast<std::int16_t>(current_disk);
    open.close(position);
    disk_took_a_file = true;
    return Placed::on_this_disk;
  }

  /// The record at `position` has taken its changed source's size and minute: it goes to its
  /// place by size, to be decided on again. A source that changes a second time between two
  /// disk requests could change at every look, and its copy fails; one the user edits at each
  /// prompt is taken as it then is. Returns the record's new position.
  std::size_t take_changed_source(std::size_t position) {
    const std::string_view source = significant_name(table[position]);
    if (!changed_sources.emplace(source).second)
      end_with_failed_copy(source);
    const std::size_t now_at = move_to_its_place(table, position);
    open.find_again();
    return now_at;
  }

  /// `waiting` is the largest file still to place: the one a disk that takes nothing leaves.
  void next_disk(const FileRecord& waiting) {
    // Without a word the user would be asked for disk after disk for a file that never fits.
    if (current_disk != 0 && !disk_took_a_file)
      show_composed(window, waiting_file_message(current_disk, waiting));
    disk_took_a_file = false;
    directory_made = false;
    changed_sources.clear();
    current_disk = numbering.next_disk(current_disk);
    disks.insert(current_disk);
    window_message(window, "");
  }

  /// Makes the destination's directory before the first copy onto a disk, and clears it of an
  /// earlier set's index; true when this has just been done, so that the free space is
  /// measured again.
  bool made_directory_now() {
    if (directory_made)
      return false;
    disks.prepare(current_disk);
    directory_made = true;
    return true;
  }

  void run() {
    for (std::size_t k = 0; k < table.size();) {
      const FileRecord& record = table[k];
      // A record with its disk, or one dropped, asks for no decision and no measuring.
      if (!OpenRecords::is_open(record)) {
        ++k;
        continue;
      }
      const std::uint32_t free_space = current_disk == 0 ? 0 : disks.free_space(current_disk);
      // Record k itself, or else a smaller file that fits; record k is then tried again
      // against what the smaller file leaves.
      const std::size_t chosen =
          fits(record, free_space) ? k : open.first_fitting_after(k, free_space);
      if (chosen >= table.size()) {
        next_disk(record);
      } else if (!made_directory_now()) {
        const Placed placed = copy(chosen);
        if (placed == Placed::on_this_disk && chosen == k)
          ++k;
        // Every record before k has its disk; the changed one may have moved before it.
        if (placed == Placed::changed)
          k = std::min(k, take_changed_source(chosen));
      }
    }
  }
};

}  // namespace

std::uint32_t measure_free_space(RunContext& run, int current_disk) {
  if (current_disk == 0)
    return 0;
  for (;;) {
    const dos::FreeSpace space = dos::disk_free_space(run.drive);
    if (space.sectors_per_cluster != missing_drive) {
      return static_cast<std::uint32_t>(space.available_clusters) *
             static_cast<std::uint32_t>(space.sectors_per_cluster) *
             static_cast<std::uint32_t>(space.bytes_per_sector);
    }
    // Without a disk there is nothing to measure or copy; the user inserts one or stops.
    if (window_prompt(run.window, not_ready_text(run.drive)) == escape_key)
      dos::end_by_user();
  }
}

int assign_and_copy(FileTable& table, RunContext& run, DiskNumbering& numbering,
                    MoveCounters& moved, FileCopier copy_file) {
  drop_duplicates(table);
  sort_by_size(table);
  CopyBuffer buffer = allocate_copy_buffer();
  show_opening_messages(table, run.window);
  DriveDisks disks(run, buffer, copy_file);
  return fill_disks(table, numbering, moved, run.window, disks);
}

int fill_disks(FileTable& table, DiskNumbering& numbering, MoveCounters& moved, Window& window,
               FillingDisks& disks) {
  Filling filling{table, numbering, moved, window, disks, OpenRecords(table)};
  filling.run();
  return filling.current_disk;
}
