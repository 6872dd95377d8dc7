/*
 * Finds where a source and its copy first differ by reading both in step, one piece at a time. The
 * loop ends at the first difference, at a failed read, or when both files end together. The caller
 * owns the buffers and can use them again for the next pair.
 */
#include "verify/source_compare.h"

#include <algorithm>
#include <cstring>

#include "dos/disk/read_only_file.h"

namespace {

/// The position, from 0, of the first byte that differs within the first `length` of both.
std::size_t first_different(std::span<const std::byte> a, std::span<const std::byte> b,
                            std::size_t length) {
  if (std::memcmp(a.data(), b.data(), length) == 0)
    return length;
  const auto [at, ignored] =
      std::mismatch(a.begin(), a.begin() + static_cast<long>(length), b.begin());
  return static_cast<std::size_t>(at - a.begin());
}

}  // namespace

Comparison compare_with_copy(std::string_view source, std::string_view copy,
                             CompareBuffers buffers) {
  dos::ReadOnlyFile source_file;
  if (const dos::Status opened = source_file.open(source, dos::ReadOnlyFile::From::cache);
      !opened.ok())
    return {Comparison::Result::source_unreadable, 0, opened};
  dos::ReadOnlyFile copy_file;
  if (const dos::Status opened = copy_file.open(copy, dos::ReadOnlyFile::From::medium);
      !opened.ok())
    return {Comparison::Result::copy_unreadable, 0, opened};
  std::uint64_t position = 0;
  for (;;) {
    const std::int64_t from_source = source_file.read(buffers.source);
    if (from_source < 0)
      return {Comparison::Result::source_unreadable, 0, dos::error::read_fault};
    // The copy's read is capped at the size of the source's buffer, so that both ask for equal
    // pieces; the copy's buffer must be no smaller.
    const std::int64_t from_copy = copy_file.read(buffers.copy.first(buffers.source.size()));
    if (from_copy < 0)
      return {Comparison::Result::copy_unreadable, 0, dos::error::read_fault};
    const auto common = static_cast<std::size_t>(std::min(from_source, from_copy));
    const std::size_t same = first_different(buffers.source, buffers.copy, common);
    // Source 10 bytes, copy 7, the same so far: `common` and `same` are 7, and the unequal counts
    // give byte 0 + 7 + 1 = 8.
    if (same < common || from_source != from_copy)
      return {Comparison::Result::differs, position + same + 1};
    if (from_source == 0)
      return {Comparison::Result::same};
    position += common;
  }
}
