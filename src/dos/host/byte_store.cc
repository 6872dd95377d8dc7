/*
 * Keeps the whole image in one vector whose length is fixed at construction, and copies between it
 * and the caller's span once a shared bounds test has passed.
 */
#include "dos/host/byte_store.h"

#include <algorithm>
#include <utility>

namespace dos {

MemoryByteStore::MemoryByteStore(std::vector<std::uint8_t> bytes, bool writable)
    : bytes_(std::move(bytes)), writable_(writable) {}

bool MemoryByteStore::read(std::uint64_t offset, std::span<std::uint8_t> into) {
  // With 512 bytes held, offset 512 passes only for an empty span.
  if (!inside(offset, into.size())) {
    return false;
  }
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
  return true;
}

bool MemoryByteStore::write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (!writable_ || !inside(offset, bytes.size())) {
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  return true;
}

}  // namespace dos
