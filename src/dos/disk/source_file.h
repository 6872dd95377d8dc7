#ifndef DSPAN_DOS_DISK_SOURCE_FILE_H_
#define DSPAN_DOS_DISK_SOURCE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dos/disk/status.h"

namespace dos {

/// What a source file is at one moment: its size and its modification time as a directory
/// entry packs it, in local time.
struct SourceLook {
  std::uint64_t size = 0;
  std::uint16_t date = 0;
  std::uint16_t time = 0;
};

/// A source file read as bytes, closed when it goes out of scope.
class SourceFile {
 public:
  SourceFile() = default;
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  ~SourceFile();

  /// The DOS error when the file cannot be opened for reading or is no regular file (a FIFO or
  /// a device put in its place, which never holds the open up).
  Status open(std::string_view path);
  /// Reads exactly `into.size()` bytes; false on an error or an early end, which the copier
  /// tells apart no further.
  bool read_exact(std::span<std::byte> into);
  /// Whether the file's size or modification time is no longer what it was at the open: what
  /// was read of it may be torn.
  bool changed_since_open() const;
  /// What the file was at the open.
  SourceLook look_at_open() const;
  /// The file's size at the open: its stamp left unpacked.
  std::uint64_t size_at_open() const { return opened_size_; }
  /// What the file is now; nothing when no file is open or it cannot be looked at.
  std::optional<SourceLook> look_now() const;
  void close();
  /// The open file's descriptor, for a copy made inside the disk; -1 when none is open.
  int descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  // What the file was at the open.
  std::uint64_t opened_size_ = 0;
  std::int64_t opened_seconds_ = 0;
  std::int64_t opened_nanoseconds_ = 0;
};

/// The bytes of the whole regular file at `path`; nothing when it cannot be read.
std::optional<std::string> read_whole_file(std::string_view path);

/// Whether host file `device`/`inode` is the source a SourceFile has open now: a copy target
/// must never be that file, or opening it would empty the source.
bool is_open_source(std::uint64_t device, std::uint64_t inode);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_SOURCE_FILE_H_
