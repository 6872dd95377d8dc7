#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <ctime>
#include <optional>

#include "dos/drives.h"
#include "dos/files.h"
#include "dos/host_dates.h"
#include "dos/host_files.h"
#include "dos/interruption.h"
#include "dos/media_accounting.h"
#include "dos/written_media.h"

namespace dos {

namespace {

/// The one file the copier writes at a time. Bytes go straight to the file, so the count a
/// write returns is what reached it, and nothing is left to flush at the close.
struct Target {
  OwnedFd fd;
  std::string host_path;
  std::uint64_t size = 0;
};

std::optional<Target> target;

bool close_target() {
  const bool closed = target->fd.close();
  target.reset();
  note_target_being_written("");
  return closed;
}

void stamp(int fd, int year, int month, int day, int hour, int minute) {
  const std::optional<std::time_t> moment = local_moment(year, month, day, hour, minute);
  if (!moment) {
    return;
  }
  const std::array<struct timespec, 2> times{timespec{*moment, 0}, timespec{*moment, 0}};
  // A stamp that cannot be set is not reported; the copy itself is whole.
  futimens(fd, times.data());
}

}  // namespace

bool target_is_open_source(std::string_view path) {
  const std::optional<std::string> host = host_path(path);
  struct stat found {};
  return host && lstat(host->c_str(), &found) == 0 && S_ISREG(found.st_mode) &&
         is_open_source(static_cast<std::uint64_t>(found.st_dev),
                        static_cast<std::uint64_t>(found.st_ino));
}

bool target_open(std::string_view path) {
  if (target) {
    close_target();
  }
  const std::optional<std::string> host = host_path(path);
  if (!host) {
    return false;
  }
  struct stat old {};
  const bool had_file = lstat(host->c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // With the destination the source's own directory, emptying the target would empty the source.
  if (had_file && is_open_source(static_cast<std::uint64_t>(old.st_dev),
                                 static_cast<std::uint64_t>(old.st_ino))) {
    return false;
  }
  // Noted before the open empties the file, so an interruption never leaves it empty.
  note_target_being_written(*host);
  OwnedFd fd = open_for_writing(*host, O_TRUNC);
  if (!fd.valid()) {
    note_target_being_written("");
    return false;
  }
  if (had_file) {
    note_file_resized(*host, static_cast<std::uint64_t>(old.st_size), 0);
  }
  note_written(*host);
  target = Target{std::move(fd), *host, 0};
  return true;
}

std::size_t target_write(std::span<const std::byte> bytes) {
  if (!target) {
    return 0;
  }
  // On a simulated medium only what fits within its capacity goes out, as on a full disk.
  const std::uint64_t room = room_for_append(target->host_path, target->size, bytes.size());
  const std::string_view fitting(reinterpret_cast<const char*>(bytes.data()), room);
  const std::size_t written = write_fully(target->fd.get(), fitting);
  note_file_resized(target->host_path, target->size, target->size + written);
  target->size += written;
  return written;
}

int target_close(int year, int month, int day, int hour, int minute) {
  if (!target) {
    return -1;
  }
  if (year != 0) {
    stamp(target->fd.get(), year, month, day, hour, minute);
  }
  return close_target() ? 0 : -1;
}

}  // namespace dos
