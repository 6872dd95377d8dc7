#ifndef DSPAN_DOS_HOST_SIMULATED_DISK_H_
#define DSPAN_DOS_HOST_SIMULATED_DISK_H_

#include <map>
#include <string>
#include <vector>

#include "dos/host/forwarding_disk.h"

namespace dos {

/// The medium DSPAN_DRIVE_<letter>_SIZE declares for a drive of a host folder (a size, or a
/// floppy format with its clusters and root entries), over the host disk in use: it takes only
/// what fits that medium, as measured by media.h, and accounts every change made through it.
/// A file being written is counted under the name it will take: its bytes from the first that
/// are held for it, its directory entry only once it has that name.
class SimulatedDisk : public ForwardingDisk {
 public:
  explicit SimulatedDisk(char letter) : letter_(letter) {}

  int open(const std::string& host_path, int flags, mode_t mode) override;
  int open_at(int directory_fd, const std::string& name, int flags) override;
  int open_unnamed(const std::string& directory, mode_t mode,
                   const std::string& final_name) override;
  int open_unfinished(const std::string& unfinished, const std::string& final_name) override;
  int link_unnamed(int fd, const std::string& to) override;
  ssize_t write(int fd, const void* bytes, std::size_t size) override;
  std::uint64_t room_for_bytes(int fd, std::uint64_t wanted) override;
  int close(int fd) override;
  int rename(const std::string& from, const std::string& to) override;
  int rename_replacing(const std::string& from, const std::string& to) override;
  int remove(const std::string& host_path) override;
  int make_directory(int directory_fd, const std::string& name, mode_t mode) override;
  std::optional<DiskRoom> free_room(const std::string& root) override;

 protected:
  DiskInterface& inner() override { return disk_interface(); }

 private:
  /// A file this disk is writing that has not yet taken its name.
  struct Unfinished {
    std::string final_name;
    int fd = -1;             ///< -1 once closed
    std::string path;        ///< the name it stands under now; empty while it has none
    std::uint64_t held = 0;  ///< bytes accounted to it on the medium
    std::uint64_t written = 0;
  };

  /// Keeps `fd`, just opened on `host_path`, for the calls that name it later.
  int noted_open(int fd, const std::string& host_path);
  int started(int fd, const std::string& final_name, const std::string& path);
  std::vector<Unfinished>::iterator writing(int fd);
  std::vector<Unfinished>::iterator standing_at(const std::string& path);
  /// Accounts that `file` took the name `to`, replacing a regular file of `replaced_size` bytes
  /// when there was one, and forgets it.
  void took_name(std::vector<Unfinished>::iterator file, const std::string& to,
                 std::optional<std::uint64_t> replaced_size);
  /// Accounts that the regular file at `from` was renamed to `to`.
  static void moved(const std::string& from, const std::string& to, std::uint64_t size);

  char letter_;
  std::map<int, std::string> open_paths_;
  std::vector<Unfinished> unfinished_;
};

}  // namespace dos

#endif  // DSPAN_DOS_HOST_SIMULATED_DISK_H_
