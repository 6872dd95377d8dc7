#include "companion/set_index.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "console/text_fields.h"
#include "dos/program_end.h"
#include "table/index_disk.h"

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
  return padded(opening, window_line_width) +
         padded(" Please insert last disk of the set.", window_line_width) +
         padded(" IE: The disk that contains the", window_line_width) + " DSPAN.$$$ file.";
}

SetIndex read_set_index(const Companion& program, Window& window, std::string_view set) {
  window_message(window, last_disk_request(program.opening));
  window_message(window, "");
  const std::string path = index_path(set);
  const std::size_t lines = wait_for_index_disk(window, path) / index_line_bytes;
  IndexReading reading = read_index_lines(path, lines);
  if (!reading.failure.empty())
    dos::end_with_error_report(std::string(program.name) + ": " + reading.failure);
  SetIndex index;
  index.files = std::move(reading.lines);
  for (const IndexLine& file : index.files)
    index.last_disk = std::max(index.last_disk, file.disk);
  return index;
}
