#ifndef DSPAN_DOS_HOST_FAT_FILE_READER_H_
#define DSPAN_DOS_HOST_FAT_FILE_READER_H_

#include <cstdint>
#include <span>
#include <vector>

#include "dos/host/byte_store.h"
#include "dos/host/fat_error.h"
#include "dos/host/fat_geometry.h"

namespace dos {

/// Reads a file of a FAT volume from its start to its end, whole runs of adjacent clusters at
/// a time. Its chain was checked when it was opened.
class FatFileReader {
 public:
  FatFileReader(ByteStore& store, const FatGeometry& geometry, std::vector<std::uint32_t> chain,
                std::uint32_t size);

  /// Reads into `into` from where the last read ended; the count read, 0 at the end.
  FatResult<std::size_t> read(std::span<std::uint8_t> into);
  std::uint32_t size() const { return size_; }

 private:
  ByteStore& store_;
  const FatGeometry& geometry_;
  std::vector<std::uint32_t> chain_;
  std::uint32_t size_;
  std::uint32_t position_ = 0;
};

}  // namespace dos

#endif  // DSPAN_DOS_HOST_FAT_FILE_READER_H_
