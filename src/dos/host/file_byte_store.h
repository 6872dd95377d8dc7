#ifndef DSPAN_DOS_HOST_FILE_BYTE_STORE_H_
#define DSPAN_DOS_HOST_FILE_BYTE_STORE_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "dos/host/byte_store.h"

namespace dos {

/// An image file or a block device as a byte store. Opened for writing when the host allows
/// it, else for reading only (every write then fails).
class FileByteStore : public ByteStore {
 public:
  /// The store at `host_path`; nothing when it cannot be opened or is neither a regular file
  /// nor a block device.
  static std::unique_ptr<FileByteStore> open(const std::string& host_path);
  /// Makes a new image file of `size` bytes at `host_path` (never replacing one) and opens it.
  static std::unique_ptr<FileByteStore> create(const std::string& host_path, std::uint64_t size);

  ~FileByteStore() override;

  std::uint64_t size() const override { return size_; }
  bool writable() const override { return writable_; }
  bool read(std::uint64_t offset, std::span<std::uint8_t> into) override;
  bool write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
  bool sync() override;
  void start_writeback() override;

 private:
  FileByteStore(int fd, std::uint64_t size, bool writable);

  int fd_;
  std::uint64_t size_;
  bool writable_;
};

}  // namespace dos

#endif  // DSPAN_DOS_HOST_FILE_BYTE_STORE_H_
