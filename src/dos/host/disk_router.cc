/*
 * Passes each disk call to the disk behind a mapped drive or, where there is none, to the host
 * disk in use at that moment. Paths are looked up through disk_holding() on every call, while
 * descriptors are looked up in descriptors_. The opening calls all run through opened(), which
 * fills that map, and close() takes the entry out again. A descriptor therefore stays with the
 * disk that opened it even when its path would by now lead to another. The map has no lock of its
 * own.
 */
#include "dos/host/disk_router.h"

#include <fcntl.h>

#include "dos/host/drive_mapping.h"

namespace dos {

namespace {

DiskInterface& or_host(const std::shared_ptr<DiskInterface>& disk) {
  // The reference does not keep the disk alive. Callers pass a shared_ptr that lasts until their
  // whole expression ends, which covers the call made on the result.
  return disk ? *disk : disk_interface();
}

}  // namespace

std::shared_ptr<DiskInterface> DiskRouter::disk_on(const std::string& host_path) {
  return disk_holding(host_path);
}

DiskInterface& DiskRouter::of(int fd) {
  const auto found = descriptors_.find(fd);
  // Host descriptors are never recorded, so a number missing from the map means the host disk,
  // whoever opened it.
  return found != descriptors_.end() ? *found->second : disk_interface();
}

template <typename Open>
int DiskRouter::opened(const std::shared_ptr<DiskInterface>& disk, Open open) {
  const int fd = open(or_host(disk));
  // A failed open leaves no entry, and neither does a host open. Assigning through the index also
  // replaces an entry left under the same number.
  if (fd >= 0 && disk)
    descriptors_[fd] = disk;
  return fd;
}

int DiskRouter::open(const std::string& host_path, int flags, mode_t mode) {
  return opened(disk_on(host_path),
                [&](DiskInterface& disk) { return disk.open(host_path, flags, mode); });
}

int DiskRouter::open_at(int directory_fd, const std::string& name, int flags) {
  const auto found = descriptors_.find(directory_fd);
  // The directory's descriptor picks the disk, since `name` alone is no host path. Copying the
  // pointer gives the new descriptor its own share in the disk, so the directory may be closed
  // first.
  const std::shared_ptr<DiskInterface> disk = found != descriptors_.end() ? found->second : nullptr;
  return opened(disk, [&](DiskInterface& on) { return on.open_at(directory_fd, name, flags); });
}

int DiskRouter::open_unnamed(const std::string& directory, mode_t mode,
                             const std::string& final_name) {
  return opened(disk_on(directory), [&](DiskInterface& disk) {
    return disk.open_unnamed(directory, mode, final_name);
  });
}

int DiskRouter::open_unfinished(const std::string& unfinished, const std::string& final_name) {
  return opened(disk_on(unfinished),
                [&](DiskInterface& disk) { return disk.open_unfinished(unfinished, final_name); });
}

int DiskRouter::link_unnamed(int fd, const std::string& to) {
  // The descriptor decides, not `to`: the unnamed file exists only on the disk that opened it.
  return of(fd).link_unnamed(fd, to);
}

int DiskRouter::open_unnamed_in(int directory_fd, const std::string& directory, mode_t mode,
                                const std::string& final_name) {
  // The path picks the disk even when directory_fd is open; the descriptor is merely passed along
  // for that disk to use.
  return opened(disk_on(directory), [&](DiskInterface& disk) {
    return disk.open_unnamed_in(directory_fd, directory, mode, final_name);
  });
}

int DiskRouter::link_unnamed_in(int fd, int directory_fd, const std::string& name,
                                const std::string& to) {
  return of(fd).link_unnamed_in(fd, directory_fd, name, to);
}

ssize_t DiskRouter::read(int fd, void* into, std::size_t size) {
  return of(fd).read(fd, into, size);
}

ssize_t DiskRouter::write(int fd, const void* bytes, std::size_t size) {
  return of(fd).write(fd, bytes, size);
}

ssize_t DiskRouter::copy_range(int from_fd, int to_fd, std::size_t size) {
  // Only between two files of the host disk: any other disk sees every byte written.
  if (descriptors_.contains(from_fd) || descriptors_.contains(to_fd)) {
    // This holds for two files on the same mapped disk too. EXDEV is among the answers that send
    // the caller back to read and write.
    errno = EXDEV;
    return -1;
  }
  return disk_interface().copy_range(from_fd, to_fd, size);
}

std::uint64_t DiskRouter::room_for_bytes(int fd, std::uint64_t wanted) {
  // Without this override the inherited default would grant all of `wanted`, and a disk that
  // counts its room would never be asked.
  return of(fd).room_for_bytes(fd, wanted);
}

int DiskRouter::close(int fd) {
  const auto found = descriptors_.find(fd);
  if (found == descriptors_.end())
    return disk_interface().close(fd);
  // Taken out first: the number may be handed out again by the time the close returns.
  const std::shared_ptr<DiskInterface> disk = std::move(found->second);
  // The local pointer keeps the disk alive through the close below, even when this entry was its
  // last owner.
  descriptors_.erase(found);
  return disk->close(fd);
}

int DiskRouter::rename(const std::string& from, const std::string& to) {
  // The disk of `from` gets both paths, whichever drive `to` lies on.
  return or_host(disk_on(from)).rename(from, to);
}

int DiskRouter::rename_replacing(const std::string& from, const std::string& to) {
  return or_host(disk_on(from)).rename_replacing(from, to);
}

int DiskRouter::remove(const std::string& host_path) {
  return or_host(disk_on(host_path)).remove(host_path);
}

int DiskRouter::make_directory(int directory_fd, const std::string& name, mode_t mode) {
  // AT_FDCWD is no open descriptor, so it has no entry in the map; `name` is then a host path and
  // picks the disk itself.
  if (directory_fd == AT_FDCWD)
    return or_host(disk_on(name)).make_directory(directory_fd, name, mode);
  return of(directory_fd).make_directory(directory_fd, name, mode);
}

int DiskRouter::change_mode(const std::string& host_path, unsigned mode) {
  return or_host(disk_on(host_path)).change_mode(host_path, mode);
}

std::optional<FileStatus> DiskRouter::status(const std::string& host_path, Links links) {
  return or_host(disk_on(host_path)).status(host_path, links);
}

std::optional<FileStatus> DiskRouter::status_of(int fd) {
  return of(fd).status_of(fd);
}

std::optional<FileStatus> DiskRouter::status_at(int directory_fd, const std::string& name) {
  return of(directory_fd).status_at(directory_fd, name);
}

std::optional<FileStatus> DiskRouter::status_in(int directory_fd, const std::string& name,
                                                const std::string& host_path) {
  // Goes by the full path because directory_fd may be -1, which would always lead to the host
  // disk.
  return or_host(disk_on(host_path)).status_in(directory_fd, name, host_path);
}

std::optional<bool> DiskRouter::mount_point(const std::string& host_path) {
  return or_host(disk_on(host_path)).mount_point(host_path);
}

std::optional<std::string> DiskRouter::real_path(const std::string& host_path) {
  return or_host(disk_on(host_path)).real_path(host_path);
}

int DiskRouter::read_directory(int directory_fd,
                               const std::function<void(std::string_view name)>& each) {
  return of(directory_fd).read_directory(directory_fd, each);
}

int DiskRouter::stamp(int fd, std::int64_t seconds) {
  return of(fd).stamp(fd, seconds);
}

void DiskRouter::start_writeback(int fd, std::uint64_t offset, std::uint64_t count) {
  of(fd).start_writeback(fd, offset, count);
}

void DiskRouter::start_sync(int fd) {
  // The inherited default does nothing, so the request would end here if it were not passed on.
  of(fd).start_sync(fd);
}

void DiskRouter::finish_writeback() {
  // Only the host's own disk writes back on its own; an image's disk has nothing waiting.
  disk_interface().finish_writeback();
}

int DiskRouter::sync_data(int fd) {
  return of(fd).sync_data(fd);
}

int DiskRouter::sync(int fd, bool whole_filesystem) {
  return of(fd).sync(fd, whole_filesystem);
}

void DiskRouter::advise_reading(int fd, Reading reading) {
  of(fd).advise_reading(fd, reading);
}

std::optional<std::uint64_t> DiskRouter::free_bytes(const std::string& host_path) {
  return or_host(disk_on(host_path)).free_bytes(host_path);
}

std::optional<DiskRoom> DiskRouter::free_room(const std::string& root) {
  // Forwarded whole rather than built from free_bytes(), so that a disk can report its own cluster
  // size instead of the default 512.
  return or_host(disk_on(root)).free_room(root);
}

std::optional<MediumIdentity> DiskRouter::medium_identity(const std::string& root) {
  return or_host(disk_on(root)).medium_identity(root);
}

}  // namespace dos
