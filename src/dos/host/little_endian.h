#ifndef DSPAN_DOS_HOST_LITTLE_ENDIAN_H_
#define DSPAN_DOS_HOST_LITTLE_ENDIAN_H_

#include <cstddef>
#include <cstdint>
#include <span>

namespace dos {

/// The 16-bit little-endian value at `at` in `bytes`.
inline std::uint16_t get16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

/// The 32-bit little-endian value at `at` in `bytes`.
inline std::uint32_t get32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(get16(bytes, at)) |
         static_cast<std::uint32_t>(get16(bytes, at + 2)) << 16;
}

inline void put16(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void put32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  put16(bytes, at, value & 0xFFFF);
  put16(bytes, at + 2, value >> 16);
}

}  // namespace dos

#endif  // DSPAN_DOS_HOST_LITTLE_ENDIAN_H_
