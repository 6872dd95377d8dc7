#include "dos/host/forwarding_disk.h"

namespace dos {

int ForwardingDisk::open(const std::string& host_path, int flags, mode_t mode) {
  return inner().open(host_path, flags, mode);
}

int ForwardingDisk::open_at(int directory_fd, const std::string& name, int flags) {
  return inner().open_at(directory_fd, name, flags);
}

int ForwardingDisk::open_unnamed(const std::string& directory, mode_t mode,
                                 const std::string& final_name) {
  return inner().open_unnamed(directory, mode, final_name);
}

int ForwardingDisk::open_unfinished(const std::string& unfinished, const std::string& final_name) {
  return inner().open_unfinished(unfinished, final_name);
}

int ForwardingDisk::link_unnamed(int fd, const std::string& to) {
  return inner().link_unnamed(fd, to);
}

ssize_t ForwardingDisk::read(int fd, void* into, std::size_t size) {
  return inner().read(fd, into, size);
}

ssize_t ForwardingDisk::write(int fd, const void* bytes, std::size_t size) {
  return inner().write(fd, bytes, size);
}

std::uint64_t ForwardingDisk::room_for_bytes(int fd, std::uint64_t wanted) {
  return inner().room_for_bytes(fd, wanted);
}

int ForwardingDisk::close(int fd) {
  return inner().close(fd);
}

int ForwardingDisk::rename(const std::string& from, const std::string& to) {
  return inner().rename(from, to);
}

int ForwardingDisk::rename_replacing(const std::string& from, const std::string& to) {
  return inner().rename_replacing(from, to);
}

int ForwardingDisk::remove(const std::string& host_path) {
  return inner().remove(host_path);
}

int ForwardingDisk::make_directory(int directory_fd, const std::string& name, mode_t mode) {
  return inner().make_directory(directory_fd, name, mode);
}

int ForwardingDisk::change_mode(const std::string& host_path, unsigned mode) {
  return inner().change_mode(host_path, mode);
}

std::optional<FileStatus> ForwardingDisk::status(const std::string& host_path, Links links) {
  return inner().status(host_path, links);
}

std::optional<FileStatus> ForwardingDisk::status_of(int fd) {
  return inner().status_of(fd);
}

std::optional<FileStatus> ForwardingDisk::status_at(int directory_fd, const std::string& name) {
  return inner().status_at(directory_fd, name);
}

std::optional<bool> ForwardingDisk::mount_point(const std::string& host_path) {
  return inner().mount_point(host_path);
}

std::optional<std::string> ForwardingDisk::real_path(const std::string& host_path) {
  return inner().real_path(host_path);
}

int ForwardingDisk::read_directory(int directory_fd,
                                   const std::function<void(std::string_view name)>& each) {
  return inner().read_directory(directory_fd, each);
}

int ForwardingDisk::stamp(int fd, std::int64_t seconds) {
  return inner().stamp(fd, seconds);
}

void ForwardingDisk::start_writeback(int fd, std::uint64_t offset, std::uint64_t count) {
  inner().start_writeback(fd, offset, count);
}

void ForwardingDisk::start_sync(int fd) {
  inner().start_sync(fd);
}

void ForwardingDisk::finish_writeback() {
  inner().finish_writeback();
}

int ForwardingDisk::sync_data(int fd) {
  return inner().sync_data(fd);
}

int ForwardingDisk::sync(int fd, bool whole_filesystem) {
  return inner().sync(fd, whole_filesystem);
}

void ForwardingDisk::advise_reading(int fd, Reading reading) {
  inner().advise_reading(fd, reading);
}

std::optional<std::uint64_t> ForwardingDisk::free_bytes(const std::string& host_path) {
  return inner().free_bytes(host_path);
}

std::optional<DiskRoom> ForwardingDisk::free_room(const std::string& root) {
  return inner().free_room(root);
}

std::optional<MediumIdentity> ForwardingDisk::medium_identity(const std::string& root) {
  return inner().medium_identity(root);
}

}  // namespace dos
