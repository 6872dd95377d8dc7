#ifndef DSPAN_DOS_HOST_FORWARDING_DISK_H_
#define DSPAN_DOS_HOST_FORWARDING_DISK_H_

#include "dos/host/disk_interface.h"

namespace dos {

/// A disk that hands every call on to another: the base of a disk that changes only a few of
/// them, as a simulated medium does over the host's disk.
class ForwardingDisk : public DiskInterface {
 public:
  int open(const std::string& host_path, int flags, mode_t mode) override;
  int open_at(int directory_fd, const std::string& name, int flags) override;
  int open_unnamed(const std::string& directory, mode_t mode,
                   const std::string& final_name) override;
  int open_unfinished(const std::string& unfinished, const std::string& final_name) override;
  int link_unnamed(int fd, const std::string& to) override;
  ssize_t read(int fd, void* into, std::size_t size) override;
  ssize_t write(int fd, const void* bytes, std::size_t size) override;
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

 protected:
  /// The disk the calls go to, asked at every call.
  virtual DiskInterface& inner() = 0;
};

}  // namespace dos

#endif  // DSPAN_DOS_HOST_FORWARDING_DISK_H_
