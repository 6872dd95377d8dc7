/*
 * Gets a companion run ready to work on its set. take_set_disks installs the drive and the disk
 * requests in the run; read_set_index asks for the last disk, reads the index there and passes the
 * disks it lists on to the run.
 */
#include "companion/set_index.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "console/text_fields.h"
#include "dos/program_end.h"
#include "table/index_disk.h"
#include "table/listed_disks.h"

FilesByDisk files_by_disk(const std::vector<IndexLine>& files) {
  FilesByDisk disks;
  for (const IndexLine& file : files)
    disks[file.disk].push_back(&file);
  return disks;
}

DiskCheck companion_disk_check(std::string_view set) {
  const char letter = set.empty() ? 'A' : set.front();
  // Drive 1 is A, whatever the case of the letter.
  const int drive = (static_cast<unsigned char>(letter) & ~0x20) - 64;
  return {std::string(set), drive, letter, true, false, true};
}

std::string last_disk_request(std::string_view opening) {
  // Padding each line but the last to the window's width makes window_message, which cuts every 38
  // characters, break exactly between them.
  return padded(opening, window_line_width) +
         padded(" Please insert last disk of the set.", window_line_width) +
         padded(" IE: The disk that contains the", window_line_width) + " DSPAN.$$$ file.";
}

CheckedDiskRequests& take_set_disks(RunContext& run) {
  DiskCheck check = companion_disk_check(run.destination);
  // Copied out before `check` is moved into the requests.
  run.drive = check.drive;
  auto requests = std::make_unique<CheckedDiskRequests>(std::move(check), run.window);
  // The reference stays good after the move below, which hands over the pointer and leaves the
  // object in place; it lasts as long as the run keeps these requests.
  CheckedDiskRequests& taken = *requests;
  run.disk_requests = std::move(requests);
  return taken;
}

SetIndex read_set_index(const Companion& program, RunContext& run) {
  window_message(run.window, last_disk_request(program.opening));
  window_message(run.window, "");
  const std::string path = index_path(run.destination);
  const std::size_t lines = wait_for_index_disk(run.window, path) / index_line_bytes;
  IndexReading reading = read_index_lines(path, lines);
  if (!reading.failure.empty())
    dos::end_with_error_report(std::string(program.name) + ": " + reading.failure);
  SetIndex index;
  index.files = std::move(reading.lines);
  // Lines need not come in disk order, so all are searched; with no lines, last_disk stays 0.
  for (const IndexLine& file : index.files)
    index.last_disk = std::max(index.last_disk, file.disk);
  run.disks().old_set_read(listed_disks(index.files), index.last_disk);
  return index;
}
