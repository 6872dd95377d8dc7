#include "dos/host/simulated_disk.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "dos/disk/media_settings.h"
#include "dos/host/media.h"

namespace dos {

namespace {

/// The size of the regular file at `host_path`; nothing when no regular file is there.
std::optional<std::uint64_t> regular_size(DiskInterface& disk, const std::string& host_path) {
  const std::optional<FileStatus> info = disk.status(host_path, Links::not_followed);
  if (!info || !info->is_regular())
    return std::nullopt;
  return info->size;
}

/// Refuses what does not fit, as a full disk does: a name that finds no entry in its
/// directory, bytes that find no room.
int refused_as_full() {
  errno = ENOSPC;
  return -1;
}

}  // namespace

int SimulatedDisk::noted_open(int fd, const std::string& host_path) {
  if (fd >= 0)
    open_paths_[fd] = host_path;
  return fd;
}

int SimulatedDisk::started(int fd, const std::string& final_name, const std::string& path) {
  if (fd >= 0)
    unfinished_.push_back(Unfinished{final_name, fd, path, 0, 0});
  return fd;
}

std::vector<SimulatedDisk::Unfinished>::iterator SimulatedDisk::writing(int fd) {
  return std::find_if(unfinished_.begin(), unfinished_.end(),
                      [&](const Unfinished& file) { return file.fd == fd; });
}

std::vector<SimulatedDisk::Unfinished>::iterator SimulatedDisk::standing_at(
    const std::string& path) {
  return std::find_if(unfinished_.begin(), unfinished_.end(),
                      [&](const Unfinished& file) { return !path.empty() && file.path == path; });
}

int SimulatedDisk::open(const std::string& host_path, int flags, mode_t mode) {
  return noted_open(inner().open(host_path, flags, mode), host_path);
}

int SimulatedDisk::open_at(int directory_fd, const std::string& name, int flags) {
  const auto directory = open_paths_.find(directory_fd);
  const int fd = inner().open_at(directory_fd, name, flags);
  return directory != open_paths_.end() ? noted_open(fd, directory->second + "/" + name) : fd;
}

int SimulatedDisk::open_unnamed(const std::string& directory, mode_t mode,
                                const std::string& final_name) {
  // The file being written stands for the one it becomes: the entry wanted is that file's.
  if (!room_for_entry(final_name))
    return refused_as_full();
  return started(inner().open_unnamed(directory, mode, final_name), final_name, "");
}

int SimulatedDisk::open_unfinished(const std::string& unfinished, const std::string& final_name) {
  if (!room_for_entry(final_name))
    return refused_as_full();
  return started(inner().open_unfinished(unfinished, final_name), final_name, unfinished);
}

std::uint64_t SimulatedDisk::room_for_bytes(int fd, std::uint64_t wanted) {
  const auto file = writing(fd);
  if (file == unfinished_.end())
    return wanted;
  // Only what fits within the medium's capacity is taken, as on a full disk.
  const std::uint64_t fits = room_for_append(file->final_name, file->held, wanted);
  note_file_resized(file->final_name, file->held, file->held + fits);
  file->held += fits;
  return fits;
}

ssize_t SimulatedDisk::write(int fd, const void* bytes, std::size_t size) {
  const auto file = writing(fd);
  if (file == unfinished_.end())
    return inner().write(fd, bytes, size);
  const std::uint64_t held_left = file->held - file->written;
  if (size > held_left && room_for_bytes(fd, size - held_left) == 0 && held_left == 0)
    return refused_as_full();
  const std::size_t allowed =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, file->held - file->written));
  const ssize_t result = inner().write(fd, bytes, allowed);
  if (result > 0)
    file->written += static_cast<std::uint64_t>(result);
  if (result < static_cast<ssize_t>(allowed)) {
    // What was held beyond the bytes that reached the file is no longer on the medium.
    note_file_resized(file->final_name, file->held, file->written);
    file->held = file->written;
  }
  return result;
}

int SimulatedDisk::link_unnamed(int fd, const std::string& to) {
  const int result = inner().link_unnamed(fd, to);
  const auto file = writing(fd);
  if (result != 0 || file == unfinished_.end())
    return result;
  if (to == file->final_name)
    took_name(file, to, std::nullopt);
  else
    file->path = to;  // a stand-in name, on the way to the file's own
  return result;
}

int SimulatedDisk::close(int fd) {
  open_paths_.erase(fd);
  const auto file = writing(fd);
  if (file != unfinished_.end()) {
    if (file->path.empty()) {
      // A file with no name goes with its descriptor.
      note_file_resized(file->final_name, file->held, 0);
      unfinished_.erase(file);
    } else {
      file->fd = -1;
    }
  }
  return inner().close(fd);
}

void SimulatedDisk::took_name(std::vector<Unfinished>::iterator file, const std::string& to,
                              std::optional<std::uint64_t> replaced_size) {
  if (replaced_size)
    note_file_resized(to, *replaced_size, 0);
  else
    note_entry_added(to);
  unfinished_.erase(file);
}

void SimulatedDisk::moved(const std::string& from, const std::string& to, std::uint64_t size) {
  note_file_resized(from, size, 0);
  note_entry_removed(from);
  note_file_resized(to, 0, size);
  note_entry_added(to);
}

int SimulatedDisk::rename(const std::string& from, const std::string& to) {
  const auto file = standing_at(from);
  const std::optional<std::uint64_t> size =
      file == unfinished_.end() ? regular_size(inner(), from) : std::nullopt;
  const int result = inner().rename(from, to);
  if (result != 0)
    return result;
  if (file != unfinished_.end())
    took_name(file, to, std::nullopt);
  else if (size)
    moved(from, to, *size);
  return result;
}

int SimulatedDisk::rename_replacing(const std::string& from, const std::string& to) {
  const auto file = standing_at(from);
  const std::optional<std::uint64_t> replaced = regular_size(inner(), to);
  const std::optional<std::uint64_t> size =
      file == unfinished_.end() ? regular_size(inner(), from) : std::nullopt;
  const int result = inner().rename_replacing(from, to);
  if (result != 0)
    return result;
  if (file != unfinished_.end()) {
    took_name(file, to, replaced);
  } else if (size) {
    if (replaced) {
      note_file_resized(to, *replaced, 0);
      note_entry_removed(to);
    }
    moved(from, to, *size);
  }
  return result;
}

int SimulatedDisk::remove(const std::string& host_path) {
  const auto file = standing_at(host_path);
  const std::optional<std::uint64_t> size =
      file == unfinished_.end() ? regular_size(inner(), host_path) : std::nullopt;
  const int result = inner().remove(host_path);
  if (result != 0)
    return result;
  if (file != unfinished_.end()) {
    if (file->fd >= 0) {
      file->path.clear();  // still open: it goes with its descriptor
    } else {
      note_file_resized(file->final_name, file->held, 0);
      unfinished_.erase(file);
    }
  } else if (size) {
    note_file_resized(host_path, *size, 0);
    note_entry_removed(host_path);
  }
  return result;
}

int SimulatedDisk::make_directory(int directory_fd, const std::string& name, mode_t mode) {
  const auto directory = open_paths_.find(directory_fd);
  const std::string host_path =
      directory != open_paths_.end() ? directory->second + "/" + name : name;
  // A floppy's full root takes no new directory, as it takes no new file.
  if (!room_for_entry_on_drive(letter_, host_path))
    return refused_as_full();
  const int result = inner().make_directory(directory_fd, name, mode);
  // A new directory takes room on a medium whose free space is worked out from its contents.
  if (result == 0)
    forget_measured_media();
  return result;
}

std::optional<DiskRoom> SimulatedDisk::free_room(const std::string& root) {
  const std::optional<MediumFormat> format = simulated_medium(letter_);
  if (!format)
    return ForwardingDisk::free_room(root);
  const std::optional<std::uint64_t> free_bytes = drive_free_bytes(letter_, root);
  if (!free_bytes)
    return std::nullopt;
  return DiskRoom{*free_bytes, format->cluster};
}

}  // namespace dos
