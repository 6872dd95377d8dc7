#include "restore/restore_file.h"

#include <algorithm>

#include "dos/disk/dates.h"
#include "dos/disk/directories.h"
#include "dos/disk/read_only_file.h"
#include "dos/disk/target.h"

namespace {

/// The most bytes the target takes in one write.
constexpr std::size_t target_piece = 30720;

/// Hands `bytes` to the target in the pieces it takes; false when one is not taken whole.
bool write_pieces(std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const std::size_t piece = std::min(bytes.size(), target_piece);
    if (dos::target_write(bytes.first(piece)) != piece)
      return false;
    bytes = bytes.subspan(piece);
  }
  return true;
}

/// The name is held by something that came while the file was written; it stays as it is.
Restored refused(std::string_view target) {
  return dos::entry_exists(target) ? Restored::kept : Restored::not_written;
}

}  // namespace

Restored restore_file(std::string_view copy, const dos::FindRecord& found, std::string_view target,
                      std::span<std::byte> buffer, std::uint64_t& bytes, dos::Status& unread) {
  bytes = 0;
  dos::ReadOnlyFile input;
  unread = input.open(copy, dos::ReadOnlyFile::From::cache_alone);
  if (!unread.ok())
    return Restored::copy_unreadable;
  if (!dos::target_open_new(target).ok())
    return refused(target);
  for (;;) {
    // What the disk copies on its own needs no buffer; the rest goes through it.
    const std::size_t copied = dos::target_copy_from(input, buffer.size());
    bytes += copied;
    if (copied == buffer.size())
      continue;
    const std::int64_t got = input.read(buffer.first(buffer.size() - copied));
    if (got < 0) {
      dos::target_discard();
      unread = dos::error::read_fault;
      return Restored::copy_unreadable;
    }
    if (got == 0)
      break;
    if (!write_pieces(buffer.first(static_cast<std::size_t>(got)))) {
      dos::target_discard();
      return Restored::not_written;
    }
    bytes += static_cast<std::uint64_t>(got);
  }
  input.close();
  if (!dos::target_close(dos::unpack_minute(found.date, found.time)).ok())
    return refused(target);
  return Restored::whole;
}
