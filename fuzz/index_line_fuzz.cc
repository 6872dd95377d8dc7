// Any 43 bytes either parse into a line that formats back to the same columns, or are refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "table/index_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto line = parse_index_line(bytes);
  if (!line) {
    return 0;
  }
  std::string again = format_index_line(line->name, minute_of(*line), line->size, line->disk);
  auto reread = parse_index_line(again);
  if (!reread || reread->name != line->name || reread->size != line->size ||
      reread->disk != line->disk || reread->year != line->year || reread->month != line->month ||
      reread->day != line->day || reread->hour != line->hour || reread->minute != line->minute) {
    std::abort();
  }
  return 0;
}
