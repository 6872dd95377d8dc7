#include "companion/set_index.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "console/prompt.h"
#include "console/text_fields.h"
#include "dos/disk/find.h"
#include "dos/program_end.h"

namespace {

/// Waits, disk after disk, until the one in the drive holds the index file; returns its size.
std::uint32_t find_index(Window& window, const std::string& path) {
  int key = window_prompt(window, "");
  for (;;) {
    if (key == escape_key)
      dos::end_by_user();
    const std::optional<dos::FindRecord> found = dos::find_entry(path);
    if (found && (found->attribute & dos::attribute::directory) == 0) {
      return found->size;
    }
    key = window_prompt(window, "DSPAN.$$$ file not found");
  }
}

}  // namespace

std::string last_disk_request(std::string_view opening) {
  return padded(opening, window_line_width) +
         padded(" Please insert last disk of the set.", window_line_width) +
         padded(" IE: The disk that contains the", window_line_width) + " DSPAN.$$$ file.";
}

SetIndex read_set_index(const Companion& program, Window& window, std::string_view set) {
  window_message(window, last_disk_request(program.opening));
  window_message(window, "");
  const std::string path = index_path(set);
  const std::size_t lines = find_index(window, path) / index_line_bytes;
  IndexReading reading = read_index_lines(path, lines);
  if (!reading.failure.empty())
    dos::end_with_error_report(std::string(program.name) + ": " + reading.failure);
  SetIndex index;
  index.files = std::move(reading.lines);
  for (const IndexLine& file : index.files)
    index.last_disk = std::max(index.last_disk, file.disk);
  return index;
}
