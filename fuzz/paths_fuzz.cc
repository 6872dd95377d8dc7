// Joining the parts a path splits into gives the path back, as long as no part was cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dos/disk/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view path(reinterpret_cast<const char*>(data), size);
  path = path.substr(0, path.find('\0'));
  dos::PathParts parts = dos::split_path(path);
  if (parts.directory.size() > 255 || parts.base.size() > 255 || parts.extension.size() > 255) {
    std::abort();
  }
  bool cut = path.size() > parts.drive.size() + parts.directory.size() + parts.base.size() +
                               parts.extension.size();
  std::string joined = dos::make_path(parts.drive, parts.directory, parts.base, parts.extension);
  if (!cut && joined != path) {
    std::abort();
  }
  return 0;
}
