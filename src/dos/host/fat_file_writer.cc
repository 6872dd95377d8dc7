/*
 * Builds a new file in free clusters and names it only at the end. Written bytes first fill the
 * pending tail, whole clusters go straight to the volume, and what is left over becomes the next
 * tail. Committing pads and writes that tail, flushes the table and then has the volume make the
 * directory entry; once the chain is finished, no more data is taken. Until a commit succeeds the
 * writer owns its clusters, and its destructor returns them. The volume is held by reference and
 * must outlive the writer.
 */
#include "dos/host/fat_file_writer.h"

#include <algorithm>
#include <utility>

#include "dos/host/fat_directory.h"
#include "dos/host/fat_volume.h"

namespace dos {

FatFileWriter::FatFileWriter(FatVolume& volume, std::uint32_t directory, std::string name)
    : volume_(volume), directory_(directory), name_(std::move(name)) {
  ++volume_.open_writers_;
}

FatFileWriter::~FatFileWriter() {
  // A first cluster of 0 means nothing was allocated, as data clusters are numbered from 2.
  if (!committed_ && first_ != 0) {
    volume_.free_chain(first_);
  }
  --volume_.open_writers_;
}

// Takes only a multiple of the cluster size, as the loop ends when no byte is left. The volume may
// grant a shorter run than wanted, so each pass writes what it got and asks again, naming the last
// cluster so far (0 at the start).
FatError FatFileWriter::write_whole_clusters(std::span<const std::uint8_t> bytes) {
  std::uint32_t cluster_bytes = volume_.geometry().cluster_bytes();
  while (!bytes.empty()) {
    std::uint32_t wanted = static_cast<std::uint32_t>(bytes.size() / cluster_bytes);
    FatResult<FatVolume::ClusterRun> run = volume_.allocate_run(wanted, last_);
    if (!run.ok()) {
      return run.error;
    }
    // Noted before the data is written, so that the destructor can free the chain even if that
    // write fails.
    if (first_ == 0) {
      first_ = run.value.first;
    }
    last_ = run.value.first + run.value.count - 1;
    std::size_t run_bytes = std::size_t{run.value.count} * cluster_bytes;
    FatError written = volume_.write_clusters(run.value.first, bytes.first(run_bytes));
    if (written != FatError::ok) {
      return written;
    }
    bytes = bytes.subspan(run_bytes);
  }
  return FatError::ok;
}

FatError FatFileWriter::write(std::span<const std::uint8_t> bytes) {
  if (chain_finished_) {
    return FatError::access_denied;
  }
  // The directory entry holds the size in 32 bits; the sum is made in 64 bits and so does not
  // wrap.
  if (size_ + bytes.size() > 0xFFFFFFFFu) {
    return FatError::disk_full;
  }
  std::uint32_t cluster_bytes = volume_.geometry().cluster_bytes();
  if (!tail_.empty()) {
    // With 1024-byte clusters and a tail of 1000, a write of 3000 gives 24 bytes to the tail,
    // sends 2048 straight out and keeps 928 as the new tail.
    std::size_t taken = std::min<std::size_t>(cluster_bytes - tail_.size(), bytes.size());
    tail_.insert(tail_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
    bytes = bytes.subspan(taken);
    size_ += taken;
    if (tail_.size() < cluster_bytes) {
      return FatError::ok;
    }
    FatError written = write_whole_clusters(tail_);
    if (written != FatError::ok) {
      return written;
    }
    tail_.clear();
  }
  std::size_t whole = bytes.size() / cluster_bytes * cluster_bytes;
  FatError written = write_whole_clusters(bytes.first(whole));
  if (written != FatError::ok) {
    return written;
  }
  tail_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(whole), bytes.end());
  size_ += bytes.size();
  return FatError::ok;
}

FatError FatFileWriter::finish_chain() {
  if (chain_finished_) {
    return FatError::ok;
  }
  if (!tail_.empty()) {
    // The zeros fill the last cluster only on the image; size_ is left alone, so they are not part
    // of the file.
    tail_.resize(volume_.geometry().cluster_bytes(), 0);
    FatError written = write_whole_clusters(tail_);
    if (written != FatError::ok) {
      return written;
    }
    tail_.clear();
  }
  FatError flushed = volume_.flush_table();
  if (flushed != FatError::ok) {
    return flushed;
  }
  chain_finished_ = true;
  return FatError::ok;
}

FatError FatFileWriter::commit(std::uint16_t date, std::uint16_t time, std::uint8_t attributes) {
  FatError finished = finish_chain();
  if (finished != FatError::ok) {
    return finished;
  }
  ShortEntry entry;
  // The entry must describe a regular file, whatever attributes the caller passes.
  entry.attributes = static_cast<std::uint8_t>(attributes & ~fat_attribute::directory &
                                               ~fat_attribute::volume_label);
  entry.date = date;
  entry.time = time;
  entry.first_cluster = first_;
  entry.size = static_cast<std::uint32_t>(size_);
  FatError committed = volume_.commit_file(directory_, name_, entry);
  if (committed == FatError::ok) {
    committed_ = true;
  }
  return committed;
}

}  // namespace dos
