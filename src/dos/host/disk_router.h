#ifndef DSPAN_DOS_HOST_DISK_ROUTER_H_
#define DSPAN_DOS_HOST_DISK_ROUTER_H_

#include <map>
#include <memory>

#include "dos/host/disk_interface.h"

namespace dos {

/// The one disk interface the file services call: it sends each call on to the disk that
/// stands behind the drive of its path, as the drive mapping chose it (disk_holding()), and a
/// call on a descriptor to the disk that opened it. A path on no such drive, and a descriptor
/// no such disk opened, go to the host disk. A disk that is not the host's own must hand out
/// descriptors that no host file holds at the same time (a descriptor of its own image, dup'ed,
/// will do), so that the router never takes one for another's.
class DiskRouter : public DiskInterface {
 public:
  int open(const std::string& host_path, int flags, mode_t mode) override;
  int open_at(int directory_fd, const std::string& name, int flags) override;
  int open_unnamed(const std::string& directory, mode_t mode,
                   const std::string& final_name) override;
  int open_unfinished(const std::string& unfinished, const std::string& final_name) override;
  int link_unnamed(int fd, const std::string& to) override;
  int open_unnamed_in(int directory_fd, const std::string& directory, mode_t mode,
                      const std::string& final_name) override;
  int link_unnamed_in(int fd, int directory_fd, const std::string& name,
                      const std::string& to) override;
  ssize_t read(int fd, void* into, std::size_t size) override;
  ssize_t write(int fd, const void* bytes, std::size_t size) override;
  ssize_t copy_range(int from_fd, int to_fd, std::size_t size) override;
  std::uint64_t room_for_bytes(int fd, std::uint64_t wanted) override;
  int close(int fd) override;
  int rename(const std::string& from, const std::string& to) override;
  int rename_replacing(const std::string& from, const std::string& to) override;
  int remove(const std::string& host_path) override;
  int make_directory(int directory_fd, const std::string& name, mode_t mode) override;
  int change_mode(const std::string& host_path, unsigned mode) override;
  std::optional<FileStatus> status(const std::string& host_path, Links links) override;
  std::optional<FileStatus> status_of(int fd) override;
  std::optional<FileStatus> status_at(int directory_fd, const std::string& name) override;
  std::optional<FileStatus> status_in(int directory_fd, const std::string& name,
                                      const std::string& host_path) override;
  std::optional<bool> mount_point(const std::string& host_path) override;
  std::optional<std::string> real_path(const std::string& host_path) override;
  int read_directory(int directory_fd,
                     const std::function<void(std::string_view name)>& each) override;
  int stamp(int fd, std::int64_t seconds) override;
  void start_writeback(int fd, std::uint64_t offset, std::uint64_t count) override;
  void start_sync(int fd) override;
  void finish_writeback() override;
  int sync_data(int fd) override;
  int sync(int fd, bool whole_filesystem) override;
  void advise_reading(int fd, Reading reading) override;
  std::optional<std::uint64_t> free_bytes(const std::string& host_path) override;
  std::optional<DiskRoom> free_room(const std::string& root) override;
  std::optional<MediumIdentity> medium_identity(const std::string& root) override;

 private:
  /// The disk of the drive holding `host_path`; nothing for the host disk.
  static std::shared_ptr<DiskInterface> disk_on(const std::string& host_path);
  /// The disk that opened `fd`.
  DiskInterface& of(int fd);
  /// Opens through `disk` (the host disk when nothing) and notes which disk holds the descriptor.
  template <typename Open>
  int opened(const std::shared_ptr<DiskInterface>& disk, Open open);

  /// Descriptors open on a disk other than the host's, and the disk each is on; the disk lives
  /// while one of its descriptors is open, though its drive be given another.
  std::map<int, std::shared_ptr<DiskInterface>> descriptors_;
};

}  // namespace dos

#endif  // DSPAN_DOS_HOST_DISK_ROUTER_H_
