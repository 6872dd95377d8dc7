#ifndef DSPAN_DOS_DISK_READ_ONLY_FILE_H_
#define DSPAN_DOS_DISK_READ_ONLY_FILE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "dos/disk/status.h"

namespace dos {

/// A regular file opened only for reading, closed when it goes out of scope. A FIFO or device
/// in its place is refused without waiting on it.
class ReadOnlyFile {
 public:
  /// Where the bytes come from: what the host has cached may do, or the medium itself, so that a
  /// medium that lost bytes is found even while its pages are still in memory. A file read from
  /// the cache alone, from start to end (a copy), is read far ahead; one read beside another (a
  /// comparison) is not.
  enum class From { cache, cache_alone, medium };

  ReadOnlyFile() = default;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  /// The DOS error when `path` is no regular file that can be opened for reading.
  Status open(std::string_view path, From from);
  /// Fills `into` unless the file ends first; the count read, -1 on an error.
  std::int64_t read(std::span<std::byte> into);
  /// The size the file had when opened.
  std::uint64_t size() const { return size_; }
  /// The open file's descriptor, for a copy made inside the disk; -1 when none is open.
  int descriptor() const { return fd_; }
  void close();

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace dos

#endif  // DSPAN_DOS_DISK_READ_ONLY_FILE_H_
