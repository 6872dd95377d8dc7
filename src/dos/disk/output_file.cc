#include "dos/disk/output_file.h"

#include <unistd.h>

#include <optional>

#include "dos/disk/drives.h"
#include "dos/disk/host_files.h"
#include "dos/disk/media.h"
#include "dos/disk/written_media.h"

namespace dos {

OutputFile::~OutputFile() {
  close();
}

bool OutputFile::open(std::string_view path) {
  close();
  const PathToChange host = host_path_to_change(path);
  if (host.error != 0) {
    return false;
  }
  // No O_TRUNC: an old index stays whole until the new one is actually being written.
  OwnedFd fd = open_for_writing(host.host, 0);
  if (!fd.valid()) {
    return false;
  }
  fd_ = fd.release();
  emptied_ = false;
  host_path_ = host.host;
  note_written(host_path_);
  return true;
}

bool OutputFile::write(std::string_view bytes) {
  if (fd_ < 0) {
    return false;
  }
  if (!emptied_) {
    const off_t old_size = lseek(fd_, 0, SEEK_END);
    if (old_size < 0 || ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) {
      return false;
    }
    note_file_resized(host_path_, static_cast<std::uint64_t>(old_size), 0);
    emptied_ = true;
  }
  const off_t at = lseek(fd_, 0, SEEK_CUR);
  if (at < 0) {
    return false;
  }
  const auto size = static_cast<std::uint64_t>(at);
  const std::uint64_t room = room_for_append(host_path_, size, bytes.size());
  const std::size_t written = write_fully(fd_, bytes.substr(0, room));
  note_file_resized(host_path_, size, size + written);
  return written == bytes.size();
}

bool OutputFile::close() {
  if (fd_ < 0) {
    return true;
  }
  const bool closed = OwnedFd(fd_).close();
  fd_ = -1;
  emptied_ = false;
  host_path_.clear();
  return closed;
}

}  // namespace dos
