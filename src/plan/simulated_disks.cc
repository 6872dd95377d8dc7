#include "plan/simulated_disks.h"

#include "dos/disk/paths.h"
#include "dos/program_end.h"
#include "table/file_record.h"
#include "table/index_file.h"

void SimulatedDisks::insert(int disk) {
  if (disk > max_set_disk) {
    dos::end_with_error_report(dos::named_report("the set would need disk " + std::to_string(disk) +
                                                 ", and an index numbers at most " +
                                                 std::to_string(max_set_disk) + " disks"));
  }
  // An empty disk that took nothing would be followed by another one, for ever.
  if (!files_.empty() && files_.back() == 0 && disk == count() + 1) {
    dos::end_with_error_report(dos::named_report("an empty disk " + std::to_string(count()) +
                                                 " of this medium takes no file that is left"));
  }
  while (count() < disk) {
    disks_.emplace_back(format_);
    files_.push_back(0);
  }
}

void SimulatedDisks::prepare(int disk) {
  at(disk).make_destination(destination_);
}

CopyOutcome SimulatedDisks::copy(FileRecord& record, int disk) {
  const dos::PathParts parts = dos::split_path(significant_name(record));
  if (!at(disk).add_file(parts.base + parts.extension, static_cast<std::uint64_t>(record.size)))
    return CopyOutcome::no_entry_left;
  ++files_[static_cast<std::size_t>(disk - 1)];
  return CopyOutcome::copied;
}

int SimulatedDisks::place_index(std::uint64_t bytes) {
  int disk = count();
  // As a run does: the next disk when the index does not fit in the room left, or when the
  // directory has no entry left for it.
  if (bytes > at(disk).free_space() || !at(disk).add_file(index_file_name, bytes)) {
    ++disk;
    insert(disk);
    prepare(disk);
    at(disk).add_file(index_file_name, bytes);
  }
  return disk;
}
