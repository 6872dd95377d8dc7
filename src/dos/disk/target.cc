#include "dos/disk/target.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "dos/disk/read_only_file.h"
#include "dos/disk/source_file.h"
#include "dos/host/disk_interface.h"
#include "dos/host/drive_mapping.h"
#include "dos/host/held_directory.h"
#include "dos/host/host_dates.h"
#include "dos/host/host_names.h"
#include "dos/host/whole_file.h"

namespace dos {

namespace {

/// The target's stream buffer. The copier's pieces of 30720 bytes end inside a page; gathered
/// into whole pages, each page of the copy is filled by one write instead of two.
constexpr std::size_t stream_buffer_size = std::size_t{256} * 1024;

#ifndef DSPAN_KERNEL_COPY_FROM_KB
#define DSPAN_KERNEL_COPY_FROM_KB 32
#endif
/// The least source copied inside the disk: a write of a stream buffer into the page cache may
/// run into the kernel's page zeroing, a copy inside the disk does not, and from this size on it
/// also costs less than the read and the write; a smaller file is cheaper read and written.
constexpr std::uint64_t kernel_copy_from = std::uint64_t{DSPAN_KERNEL_COPY_FROM_KB} * 1024;

/// How much of a copy may wait in memory before its writing back is started, so that the disk
/// works while the copy goes on and the sync before the next key wait finds little left.
constexpr std::uint64_t writeback_step = std::uint64_t{32} * 1024 * 1024;
/// The least tail of a closed copy worth starting on its way to the disk at once: a set of many
/// files of a few hundred KiB otherwise waits whole for the sync before the next key wait.
constexpr std::uint64_t writeback_at_close = std::uint64_t{64} * 1024;

/// The one file the copier writes at a time, under the unfinished name until it is closed. Kept
/// from one copy to the next, closed in between: the copies reuse the room of its names.
WholeFile target_file;

/// What the open target took so far.
struct Target {
  std::uint64_t size = 0;            ///< bytes taken, those still in the stream buffer too
  std::uint64_t on_file = 0;         ///< bytes that reached the file
  std::uint64_t handed_to_disk = 0;  ///< bytes whose writing back has been started
  bool failed = false;               ///< the file took less than it was given: a full disk
  bool copy_refused = false;         ///< the disk cannot copy from a source into it
};

std::optional<Target> target;

/// Kept from one copy to the next; holds only bytes of the open target.
std::unique_ptr<std::byte[]> stream_buffer;
std::size_t buffered = 0;

/// Whether a refused copy inside the disk says only that it cannot copy between these files.
bool copy_unsupported(int errno_value) {
  return errno_value == EXDEV || errno_value == EINVAL || errno_value == ENOSYS ||
         errno_value == EOPNOTSUPP;
}

void start_writeback(Target& file) {
  // Only starts the writing; durability still comes from the sync before a key wait.
  disks().start_writeback(target_file.fd(), file.handed_to_disk,
                          file.on_file - file.handed_to_disk);
  file.handed_to_disk = file.on_file;
}

/// Writes `bytes` at the end of the file; the count that reached it.
std::size_t write_to_file(Target& file, std::string_view bytes) {
  const std::size_t written = write_fully(target_file.fd(), bytes);
  file.on_file += written;
  if (written < bytes.size()) {
    file.failed = true;
  }
  if (file.on_file - file.handed_to_disk >= writeback_step) {
    start_writeback(file);
  }
  return written;
}

/// Puts the stream buffer's bytes on the file; false when not all of them got there, and what
/// was taken of them is then no longer counted (the disk lets go of what it held for them).
bool flush(Target& file) {
  const std::string_view bytes(reinterpret_cast<const char*>(stream_buffer.get()), buffered);
  buffered = 0;
  if (bytes.empty() || write_to_file(file, bytes) == bytes.size()) {
    return true;
  }
  file.size = file.on_file;
  return false;
}

/// Gives the target its own name when every byte it took is on the file; otherwise removes it.
Status close_target() {
  Status status = flush(*target) && !target->failed ? Status{} : Status{error::access_denied};
  if (status.ok() && target->on_file - target->handed_to_disk >= writeback_at_close) {
    start_writeback(*target);
  }
  if (status.ok()) {
    status = target_file.finish();
  }
  if (!status.ok()) {
    // finish() removes the file when it fails; what it took is no longer on the medium.
    target_file.discard();
  }
  target.reset();
  return status;
}

void stamp(int fd, int year, int month, int day, int hour, int minute) {
  const std::optional<std::time_t> moment = local_moment(year, month, day, hour, minute);
  if (!moment) {
    return;
  }
  // A stamp that cannot be set is not reported; the copy itself is whole.
  disks().stamp(fd, static_cast<std::int64_t>(*moment));
}

/// The directory of the copy `host` held open: copies, made by the thousand, are opened, looked
/// at and named by their names in it, not by whole paths.
int copies_directory(std::string_view host) {
  return held_directory(parent_of(host));
}

/// The last look at a copy's name, kept for the open of that copy that follows at once: the
/// host path is made once for both.
struct LookedName {
  std::string dos_path;
  PathToChange to_write;
  NameLook look;
};

std::optional<LookedName> last_look;

}  // namespace

bool target_is_open_source(std::string_view path) {
  last_look.reset();
  PathToChange to_write = host_path_to_change(path);
  if (!to_write.status.ok())
    return false;
  const NameLook look = look_at_name(to_write.host, copies_directory(to_write.host));
  last_look = LookedName{std::string(path), std::move(to_write), look};
  const std::optional<FileStatus>& found = last_look->look.held;
  return found && found->is_regular() && is_open_source(found->device, found->inode);
}

namespace {

Status open_target(std::string_view path, WholeFile::Taking taking) {
  // A target left open was never finished: it must not take its name now.
  target_discard();
  // The name's look for the open-source check, taken just before, serves the open too.
  std::optional<LookedName> looked = std::exchange(last_look, std::nullopt);
  if (looked && looked->dos_path != path) {
    looked.reset();
  }
  const PathToChange to_write = looked ? std::move(looked->to_write) : host_path_to_change(path);
  if (!to_write.status.ok()) {
    return to_write.status;
  }
  const std::string& host = to_write.host;
  const int directory = copies_directory(host);
  const NameLook look = looked ? looked->look : look_at_name(host, directory);
  // A file being read is never replaced: create() refuses the name then.
  if (const Status created = target_file.create(host, taking, look, directory); !created.ok()) {
    return created;
  }
  if (!stream_buffer) {
    stream_buffer = std::make_unique<std::byte[]>(stream_buffer_size);
  }
  buffered = 0;
  target = Target{};
  return {};
}

}  // namespace

Status target_open(std::string_view path) {
  return open_target(path, WholeFile::Taking::replacing);
}

Status target_open_new(std::string_view path) {
  return open_target(path, WholeFile::Taking::never_replacing);
}

std::size_t target_write(std::span<const std::byte> bytes) {
  if (!target || target->failed) {
    return 0;
  }
  // Only what the disk has room for is taken, as on a full disk; the bytes gathered in the
  // stream buffer are held for the file from then on.
  std::size_t taken =
      static_cast<std::size_t>(disks().room_for_bytes(target_file.fd(), bytes.size()));
  if (buffered + taken > stream_buffer_size && !flush(*target)) {
    return 0;
  }
  const std::string_view fitting(reinterpret_cast<const char*>(bytes.data()), taken);
  if (taken >= stream_buffer_size) {
    // Nothing to gather: a piece this large goes out as it is.
    taken = write_to_file(*target, fitting);
  } else if (taken > 0) {
    std::memcpy(stream_buffer.get() + buffered, fitting.data(), taken);
    buffered += taken;
  }
  target->size += taken;
  return taken;
}

namespace {

/// Copies up to `count` bytes of the file open as `from`, of `size` bytes in all, inside the
/// disk; the count appended.
std::size_t copy_inside_disk(int from, std::uint64_t size, std::size_t count) {
  if (!target || target->failed || target->copy_refused || size < kernel_copy_from ||
      !flush(*target)) {
    return 0;
  }
  std::size_t copied = 0;
  while (copied < count) {
    const ssize_t result = disks().copy_range(from, target_file.fd(), count - copied);
    if (result < 0 && errno == EINTR)
      continue;
    if (result <= 0) {
      // A disk that cannot is not asked again for this copy.
      target->copy_refused = result < 0 && copied == 0 && copy_unsupported(errno);
      break;
    }
    copied += static_cast<std::size_t>(result);
  }
  target->size += copied;
  target->on_file += copied;
  if (target->on_file - target->handed_to_disk >= writeback_step) {
    start_writeback(*target);
  }
  return copied;
}

}  // namespace

std::size_t target_copy_from(const SourceFile& source, std::size_t count) {
  return copy_inside_disk(source.descriptor(), source.size_at_open(), count);
}

std::size_t target_copy_from(const ReadOnlyFile& file, std::size_t count) {
  return copy_inside_disk(file.descriptor(), file.size(), count);
}

void target_discard() {
  if (!target) {
    return;
  }
  buffered = 0;
  target_file.discard();
  target.reset();
}

Status target_close(const Minute& when) {
  if (!target) {
    return error::invalid_handle;
  }
  // The last bytes go out before the stamp, or their write would stamp the file anew.
  const bool flushed = flush(*target);
  if (when.year != 0) {
    stamp(target_file.fd(), when.year, when.month, when.day, when.hour, when.minute);
  }
  const Status closed = close_target();
  return flushed || !closed.ok() ? closed : Status{error::access_denied};
}

}  // namespace dos
