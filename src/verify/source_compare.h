#ifndef DSPAN_VERIFY_SOURCE_COMPARE_H_
#define DSPAN_VERIFY_SOURCE_COMPARE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "dos/disk/status.h"

/// What comparing a source with its copy found.
struct Comparison {
  enum class Result { same, differs, source_unreadable, copy_unreadable };
  Result result = Result::same;
  std::uint64_t first_difference = 0;  ///< differs: the first byte that differs, from 1
  dos::Status reason = {};             ///< unreadable: why
};

/// The two buffers a comparison reads into, of the same size.
struct CompareBuffers {
  std::span<std::byte> source;
  std::span<std::byte> copy;
};

/// Compares the file at `source` byte for byte with `copy`, the copy read from its medium rather
/// than from what the host has cached of it. Files of different lengths differ where the
/// shorter ends.
Comparison compare_with_copy(std::string_view source, std::string_view copy,
                             CompareBuffers buffers);

#endif  // DSPAN_VERIFY_SOURCE_COMPARE_H_
