/*
 * Copies a file's bytes out of its clusters, advancing one position from call to call. The store
 * and the geometry are held by reference and must outlive the reader; the chain is its own.
 */
#include "dos/host/fat_file_reader.h"

#include <algorithm>
#include <utility>

namespace dos {

FatFileReader::FatFileReader(ByteStore& store, const FatGeometry& geometry,
                             std::vector<std::uint32_t> chain, std::uint32_t size)
    : store_(store), geometry_(geometry), chain_(std::move(chain)), size_(size) {}

FatResult<std::size_t> FatFileReader::read(std::span<std::uint8_t> into) {
  std::uint32_t cluster_bytes = geometry_.cluster_bytes();
  std::size_t done = 0;
  while (done < into.size() && position_ < size_) {
    std::size_t index = position_ / cluster_bytes;
    // Adjacent clusters are joined into one read: with the chain 5, 6, 9 the first run is 2
    // clusters long.
    std::size_t run = 1;
    while (index + run < chain_.size() && chain_[index + run] == chain_[index] + run) {
      ++run;
    }
    std::uint64_t within = position_ % cluster_bytes;
    // The smallest of three limits wins: the end of the run, the room left in the buffer, the end
    // of the file.
    std::uint64_t count = std::min<std::uint64_t>(
        {run * cluster_bytes - within, into.size() - done, std::uint64_t{size_ - position_}});
    if (!store_.read(geometry_.cluster_offset(chain_[index]) + within,
                     into.subspan(done, static_cast<std::size_t>(count)))) {
      return {FatError::read_failed};
    }
    done += static_cast<std::size_t>(count);
    position_ += static_cast<std::uint32_t>(count);
  }
  return {FatError::ok, done};
}

}  // namespace dos
