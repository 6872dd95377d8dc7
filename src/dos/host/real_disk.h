/*
 * Carries out disk operations with the host's own system calls, mostly passing their results and
 * errno straight back. Large ranges and early syncs go to one BackgroundSync, made on first use.
 * Both sync_data and sync wait for it before their own call, and report its failure on the same
 * disk when that call succeeds. The calls ending in _in fall back to the full path when the
 * directory descriptor is negative.
 */
#ifndef DSPAN_DOS_HOST_REAL_DISK_H_
#define DSPAN_DOS_HOST_REAL_DISK_H_

#include <memory>

#include "dos/host/background_sync.h"
#include "dos/host/disk_interface.h"

namespace dos {

/// The host's own filesystem.
class RealDiskInterface : public DiskInterface {
 public:
  int open(const std::string& host_path, int flags, mode_t mode) override;
  int open_at(int directory_fd, const std::string& name, int flags) override;
  int open_unnamed(const std::string& directory, mode_t mode,
                   const std::string& final_name) override;
  int link_unnamed(int fd, const std::string& to) override;
  int open_unnamed_in(int directory_fd, const std::string& directory, mode_t mode,
                      const std::string& final_name) override;
  // Links by the descriptor itself first; one ENOENT or EPERM there sends later calls straight to
  // /proc.
  int link_unnamed_in(int fd, int directory_fd, const std::string& name,
                      const std::string& to) override;
  ssize_t read(int fd, void* into, std::size_t size) override;
  ssize_t write(int fd, const void* bytes, std::size_t size) override;
  ssize_t copy_range(int from_fd, int to_fd, std::size_t size) override;
  int close(int fd) override;
  // Never replaces `to`: where the filesystem lacks such a rename, it links the new name and
  // unlinks the old, removing the new one if that fails.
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
  // Lists through a duplicate, so `directory_fd` stays open, but the read position they share
  // moves.
  int read_directory(int directory_fd,
                     const std::function<void(std::string_view name)>& each) override;
  int stamp(int fd, std::int64_t seconds) override;
  // From 1048576 bytes up the whole file is handed over; a smaller or refused range is at most
  // started.
  void start_writeback(int fd, std::uint64_t offset, std::uint64_t count) override;
  void start_sync(int fd) override;
  void finish_writeback() override;
  int sync_data(int fd) override;
  int sync(int fd, bool whole_filesystem) override;
  void advise_reading(int fd, Reading reading) override;
  std::optional<std::uint64_t> free_bytes(const std::string& host_path) override;
  std::optional<MediumIdentity> medium_identity(const std::string& root) override;

 private:
  /// The error of a file synced in the background that failed on the disk of `fd`, once every
  /// file handed over is done; 0 when none.
  int background_failure_on_disk_of(int fd);
  /// Made at the first file handed over; nothing when the host gives no thread for it.
  BackgroundSync* background();

  std::unique_ptr<BackgroundSync> background_;
  // Set when making the BackgroundSync throws std::system_error, so background() does not try
  // again.
  bool background_refused_ = false;
};

}  // namespace dos

#endif  // DSPAN_DOS_HOST_REAL_DISK_H_
