#ifndef DSPAN_TESTS_DOS_DISK_FAULT_INJECTING_DISK_H_
#define DSPAN_TESTS_DOS_DISK_FAULT_INJECTING_DISK_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host/real_disk.h"

namespace disk_test {

/// The calls of the disk interface a fault can be put on: looking at a file (status: a stat, a
/// real path, a mount point or the medium's identity), reading a directory, stamping a file,
/// changing its mode and syncing (a file's data or a whole filesystem) among them.
enum class Call {
  open,
  read,
  write,
  close,
  rename,
  remove,
  make_directory,
  free_space,
  link,
  status,
  read_directory,
  stamp,
  change_mode,
  sync,
  early_sync,  ///< a sync started beside the run, which cannot fail
};

/// The real filesystem with chosen calls made to fail: while it lives it is the disk interface
/// in use, every call it does not fail goes through to the host, and it counts them all. It is a
/// filesystem without unnamed files (as FAT is) unless they are allowed.
class FaultInjectingDisk : public dos::DiskInterface {
 public:
  FaultInjectingDisk();

  /// Makes the `nth` call (1 for the next) of kind `call` on a path containing `path_part`
  /// fail with `error`. A call on a descriptor (a write, a close, a status, a directory read, a
  /// stamp, a sync) is on the path it was opened with, an open in an open directory on that
  /// directory's path and its name; a rename, replacing or not, on both of its paths; a
  /// directory made in an open directory on its name there. A failed close still releases the
  /// descriptor.
  void fail(Call call, int nth, int error, std::string_view path_part = "");

  /// The calls of kind `call` made so far on a path containing `path_part`, failed ones too.
  int count(Call call, std::string_view path_part = "") const;

  /// Lets unnamed files be made, as on the host's own filesystems: an unnamed open counts as an
  /// open in its directory (its writes and close on "<directory>/(unnamed)"), its linking as a
  /// link on the name it takes.
  void allow_unnamed_files() { unnamed_allowed_ = true; }

  /// How many of the faults asked for have been given.
  int faults_given() const { return given_; }

  int open(const std::string& host_path, int flags, mode_t mode) override;
  int open_unnamed(const std::string& directory, mode_t mode,
                   const std::string& final_name) override;
  int link_unnamed(int fd, const std::string& to) override;
  ssize_t read(int fd, void* into, std::size_t size) override;
  ssize_t write(int fd, const void* bytes, std::size_t size) override;
  int close(int fd) override;
  int rename(const std::string& from, const std::string& to) override;
  int rename_replacing(const std::string& from, const std::string& to) override;
  int remove(const std::string& host_path) override;
  int make_directory(int directory_fd, const std::string& name, mode_t mode) override;
  std::optional<std::uint64_t> free_bytes(const std::string& host_path) override;
  int open_at(int directory_fd, const std::string& name, int flags) override;
  int change_mode(const std::string& host_path, unsigned mode) override;
  std::optional<dos::FileStatus> status(const std::string& host_path, dos::Links links) override;
  std::optional<dos::FileStatus> status_of(int fd) override;
  std::optional<dos::FileStatus> status_at(int directory_fd, const std::string& name) override;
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
  void advise_reading(int fd, dos::Reading reading) override;
  std::optional<dos::MediumIdentity> medium_identity(const std::string& root) override;

 private:
  struct Fault {
    Call call;
    int nth;
    int error;
    std::string path_part;
    int seen = 0;
  };

  /// Counts a call on `paths`; the error of a fault it meets, or 0 when it goes through.
  int meet(Call call, const std::vector<std::string>& paths);
  /// As meet, errno set to the fault's error when one is met; true when the call goes through.
  bool passes(Call call, const std::vector<std::string>& paths);
  std::string in_directory(int directory_fd, const std::string& name) const;
  std::vector<std::string> paths_of(int fd) const;

  dos::RealDiskInterface real_;
  dos::DiskInterfaceReplacement in_use_;
  std::vector<Fault> faults_;
  std::vector<std::pair<Call, std::vector<std::string>>> calls_;
  std::map<int, std::string> open_files_;
  int given_ = 0;
  bool unnamed_allowed_ = false;
};

}  // namespace disk_test

#endif  // DSPAN_TESTS_DOS_DISK_FAULT_INJECTING_DISK_H_
