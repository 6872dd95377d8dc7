#ifndef DSPAN_DOS_DISK_FILES_H_
#define DSPAN_DOS_DISK_FILES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dos {

/// 0, or a DOS error code. `attributes` is changed only on success.
int get_attributes(std::string_view path, std::uint16_t& attributes);
/// Sets or clears the owner's write permission after bit 01h; the other bits are ignored.
int set_attributes(std::string_view path, std::uint16_t attributes);

/// Fails for a missing file, a directory and a read-only file.
int delete_file(std::string_view path);
/// Never replaces an existing file; fails for a missing old file.
int rename_file(std::string_view old_path, std::string_view new_path);

/// A source file read as bytes, closed when it goes out of scope.
class SourceFile {
 public:
  SourceFile() = default;
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  ~SourceFile();

  /// false when the file cannot be opened for reading.
  bool open(std::string_view path);
  /// Reads exactly `into.size()` bytes; false on an error or an early end.
  bool read_exact(std::span<std::byte> into);
  void close();

 private:
  int fd_ = -1;
};

/// Reads a whole file into `content`; 0, or a DOS error code.
int read_whole_file(std::string_view path, std::string& content);

/// A text file written on a drive (the index file). An existing file keeps its content until
/// the first write; a symbolic link at the path is replaced, never written through.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  /// false when the file cannot be created or opened for writing.
  bool open(std::string_view path);
  /// Appends `bytes`; false when not all of them could be written (a full disk).
  bool write(std::string_view bytes);
  /// false when the close fails.
  bool close();

 private:
  int fd_ = -1;
  bool emptied_ = false;
  std::string host_path_;
};

/// The one copy target. Creates the file or empties an existing one; true when open.
bool target_open(std::string_view path);
/// Whether the file at `path` is the source being read now, which target_open refuses to empty:
/// the copy is already in its place.
bool target_is_open_source(std::string_view path);
/// Appends `bytes` (at most 30720); returns how many were written, 0 with no target open.
std::size_t target_write(std::span<const std::byte> bytes);
/// Unless `year` is 0, flushes and stamps the file with that date and minute (0 seconds), then
/// closes it. 0 when closed, -1 when the close failed or no target was open.
int target_close(int year, int month, int day, int hour, int minute);

/// The three counts DOS function 36h reports.
struct FreeSpace {
  std::uint16_t available_clusters = 0;
  std::uint16_t sectors_per_cluster = 0;
  std::uint16_t bytes_per_sector = 0;
};

/// Free space of drive `drive` (1 for A). A drive that is not there gives 65535 sectors per
/// cluster and 0 for the other two.
FreeSpace disk_free_space(int drive);

/// The platform's fixed figure for the largest free memory block, in whole kilobytes.
std::uint16_t largest_free_block();

/// Puts everything written since the last call on its medium.
void sync_written_drives();

}  // namespace dos

#endif  // DSPAN_DOS_DISK_FILES_H_
