// Any pattern against any name: no crash, "*.*" takes every name, a name matches itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dos/disk/find.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t split = bytes.find('\n');
  std::string_view pattern = bytes.substr(0, split);
  std::string_view name = split == std::string_view::npos ? bytes : bytes.substr(split + 1);
  dos::wildcard_match(pattern, name);
  if (!dos::wildcard_match("*.*", name)) {
    std::abort();
  }
  if (name.find_first_of("*?") == std::string_view::npos && !dos::wildcard_match(name, name)) {
    std::abort();
  }
  return 0;
}
