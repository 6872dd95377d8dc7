#ifndef DSPAN_DOS_HOST_BYTE_STORE_H_
#define DSPAN_DOS_HOST_BYTE_STORE_H_

#include <cstdint>
#include <span>
#include <vector>

namespace dos {

/// The bytes a FAT volume lives in: an image file, a block device, or memory. Every access is
/// whole or fails; none reaches past the end, so nothing outside the image is ever touched.
class ByteStore {
 public:
  ByteStore() = default;
  ByteStore(const ByteStore&) = delete;
  ByteStore& operator=(const ByteStore&) = delete;
  virtual ~ByteStore() = default;

  /// The size in bytes; it never changes.
  virtual std::uint64_t size() const = 0;
  /// Whether writes can succeed at all.
  virtual bool writable() const = 0;
  /// Fills `into` from `offset`; false when it cannot be read whole.
  virtual bool read(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
  /// Writes `bytes` at `offset`; false when they cannot be written whole.
  virtual bool write(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  /// Puts every write so far on the medium.
  virtual bool sync() = 0;
  /// Starts putting the writes so far on the medium, without waiting: the sync then waits
  /// for less.
  virtual void start_writeback() {}

 protected:
  /// Whether [offset, offset + count) lies inside the store.
  bool inside(std::uint64_t offset, std::uint64_t count) const {
    return offset <= size() && count <= size() - offset;
  }
};

/// A store in memory, for tests and fuzzing.
class MemoryByteStore : public ByteStore {
 public:
  explicit MemoryByteStore(std::vector<std::uint8_t> bytes, bool writable = true);

  std::uint64_t size() const override { return bytes_.size(); }
  bool writable() const override { return writable_; }
  bool read(std::uint64_t offset, std::span<std::uint8_t> into) override;
  bool write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
  bool sync() override { return true; }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  bool writable_;
};

}  // namespace dos

#endif  // DSPAN_DOS_HOST_BYTE_STORE_H_
