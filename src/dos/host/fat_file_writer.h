#ifndef DSPAN_DOS_HOST_FAT_FILE_WRITER_H_
#define DSPAN_DOS_HOST_FAT_FILE_WRITER_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/host/fat_error.h"

namespace dos {

class FatVolume;

/// Writes a whole file the FAT way: its clusters and its complete chain reach the image before
/// its directory entry does, so no stop leaves a named partial file, only clusters no entry
/// reaches. Whole runs of adjacent clusters are written at a time. A writer dropped before its
/// commit gives its clusters back.
class FatFileWriter {
 public:
  FatFileWriter(FatVolume& volume, std::uint32_t directory, std::string name);
  FatFileWriter(const FatFileWriter&) = delete;
  FatFileWriter& operator=(const FatFileWriter&) = delete;
  ~FatFileWriter();

  /// Appends `bytes` to the file.
  FatError write(std::span<const std::uint8_t> bytes);
  /// Puts the data and the complete chain on the image; the entry is not written yet.
  FatError finish_chain();
  /// Finishes the chain, then gives the file its entry (the packed date and time, and
  /// `attributes`); a file of that name is replaced, its clusters freed after the swap.
  FatError commit(std::uint16_t date, std::uint16_t time, std::uint8_t attributes = 0x20);

  std::uint64_t size() const { return size_; }
  /// The name the file takes at its commit, in the same directory: a file begun before its
  /// name was known.
  void take_name(std::string name) { name_ = std::move(name); }

 private:
  FatError write_whole_clusters(std::span<const std::uint8_t> bytes);

  FatVolume& volume_;
  std::uint32_t directory_;
  std::string name_;
  std::uint32_t first_ = 0;
  std::uint32_t last_ = 0;
  std::uint64_t size_ = 0;
  std::vector<std::uint8_t> tail_;  // the start of a cluster not yet written
  bool chain_finished_ = false;
  bool committed_ = false;
};

}  // namespace dos

#endif  // DSPAN_DOS_HOST_FAT_FILE_WRITER_H_
