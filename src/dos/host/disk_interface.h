#ifndef DSPAN_DOS_HOST_DISK_INTERFACE_H_
#define DSPAN_DOS_HOST_DISK_INTERFACE_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dos/disk/medium_identity.h"

namespace dos {

/// Whether a look at a path follows a final symbolic link.
enum class Links { follow, not_followed };

/// How a file opened for reading is read: beside another file, as a comparison reads two; alone
/// from start to end, as a copy reads it; or from the medium itself, never from what is cached
/// of it (its cached pages are let go), so that a medium that lost bytes is found.
enum class Reading { beside_another, alone_in_order, from_medium };

/// What the host tells of one file.
struct FileStatus {
  unsigned mode = 0;  ///< type and permission bits, as the host has them
  std::uint64_t size = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t modified_seconds = 0;
  std::int64_t modified_nanoseconds = 0;

  bool is_regular() const;
  bool is_directory() const;
  bool is_link() const;
  bool is_block_device() const;
};

/// What a disk offers new files, as function 36h counts it.
struct DiskRoom {
  std::uint64_t free_bytes = 0;
  std::uint64_t cluster_bytes = 512;  ///< every file takes whole units of this size
};

/// Every call the program makes of a disk: opening (an unnamed file too), reading, writing,
/// closing, linking, renaming, removing, making directories, looking at files, reading
/// directories, stamping, syncing, free space and the medium's identity. Every disk operation
/// goes through disks(), down to the host disk in use, so a test can put a double in its place
/// that fails a chosen call, beneath any simulated medium. Each call answers as the host call it
/// stands for: -1 (or nothing) with errno set on failure.
class DiskInterface {
 public:
  DiskInterface() = default;
  DiskInterface(const DiskInterface&) = delete;
  DiskInterface& operator=(const DiskInterface&) = delete;
  virtual ~DiskInterface() = default;

  /// Opens the file at `host_path`; a descriptor.
  virtual int open(const std::string& host_path, int flags, mode_t mode) = 0;
  /// Opens `name` in the open directory `directory_fd`.
  virtual int open_at(int directory_fd, const std::string& name, int flags) = 0;
  /// Opens a new file with no name in the directory `directory`, for writing (O_TMPFILE), that is
  /// to take the name `final_name` when finished; it vanishes when closed unless linked first.
  /// EOPNOTSUPP, EISDIR or EINVAL where the filesystem cannot make one; ENOSPC where the
  /// directory has no entry left for `final_name` (a floppy's root holds only so many).
  virtual int open_unnamed(const std::string& directory, mode_t mode,
                           const std::string& final_name) = 0;
  /// Makes the new file `unfinished` for writing, never opening one already there (EEXIST), as
  /// the stand-in for the file that takes the name `final_name` when finished by a rename: its
  /// directory entry is counted under that name. ENOSPC as for open_unnamed.
  virtual int open_unfinished(const std::string& unfinished, const std::string& final_name);
  /// Gives the unnamed file open as `fd` the name `to`, never replacing a file at `to`.
  virtual int link_unnamed(int fd, const std::string& to) = 0;
  /// As open_unnamed, with `directory` also open as `directory_fd` (-1: not open), which a disk
  /// may use instead of the path.
  virtual int open_unnamed_in(int directory_fd, const std::string& directory, mode_t mode,
                              const std::string& final_name);
  /// As link_unnamed, with `to` also being `name` in the directory open as `directory_fd` (-1:
  /// not open), which a disk may use instead of the path.
  virtual int link_unnamed_in(int fd, int directory_fd, const std::string& name,
                              const std::string& to);
  /// Reads at most `size` bytes; the count read, 0 at the end of the file.
  virtual ssize_t read(int fd, void* into, std::size_t size) = 0;
  /// Writes at most `size` bytes; the count written.
  virtual ssize_t write(int fd, const void* bytes, std::size_t size) = 0;
  /// Copies at most `size` bytes from `from_fd` to `to_fd`, each at its own offset, without
  /// bringing them out of the disk; the count copied, 0 at the end of `from_fd`. EXDEV, EINVAL,
  /// ENOSYS or EOPNOTSUPP where the disk cannot (the default): the bytes then go through read
  /// and write, as a disk that counts what is written must see them.
  virtual ssize_t copy_range(int from_fd, int to_fd, std::size_t size);
  /// How many of `wanted` more bytes the file being written as `fd` can take. Those are held for
  /// it from then on, as though written: a writer that gathers bytes before writing them asks
  /// as it takes them, and its writes of them fit. A write that comes short lets go of what was
  /// held beyond it. The host's own disk answers `wanted`: it tells a full disk by the write.
  virtual std::uint64_t room_for_bytes(int fd, std::uint64_t wanted);
  /// Closes `fd`; the descriptor is released even when the close fails.
  virtual int close(int fd) = 0;
  /// Renames `from` to `to`, never replacing a file that is already at `to`.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  /// Gives `from` the name `to`, replacing what holds it in one step.
  virtual int rename_replacing(const std::string& from, const std::string& to) = 0;
  /// Removes the file or link at `host_path`.
  virtual int remove(const std::string& host_path) = 0;
  /// Makes the directory `name` in the open directory `directory_fd` (AT_FDCWD: `name` is a
  /// host path of its own).
  virtual int make_directory(int directory_fd, const std::string& name, mode_t mode) = 0;
  /// Sets the permission bits of the file at `host_path`.
  virtual int change_mode(const std::string& host_path, unsigned mode) = 0;

  /// What the file at `host_path` is; nothing, errno set, when it cannot be looked at.
  virtual std::optional<FileStatus> status(const std::string& host_path, Links links) = 0;
  /// What the file open as `fd` is.
  virtual std::optional<FileStatus> status_of(int fd) = 0;
  /// What `name` in the open directory `directory_fd` is, a link not followed.
  virtual std::optional<FileStatus> status_at(int directory_fd, const std::string& name) = 0;
  /// What the file at `host_path` is, a link not followed, `host_path` also being `name` in the
  /// directory open as `directory_fd` (-1: not open), which a disk may use instead of the path.
  virtual std::optional<FileStatus> status_in(int directory_fd, const std::string& name,
                                              const std::string& host_path);
  /// Whether the directory `host_path` is where a filesystem is mounted; nothing when no
  /// directory is there.
  virtual std::optional<bool> mount_point(const std::string& host_path) = 0;
  /// `host_path` with every link and `.` or `..` resolved; nothing when it does not exist.
  virtual std::optional<std::string> real_path(const std::string& host_path) = 0;
  /// Calls `each` with the name of every entry of the directory open as `directory_fd`, "." and
  /// ".." too; 0, or -1 with errno set when the directory could not be read whole. The
  /// descriptor stays open.
  virtual int read_directory(int directory_fd,
                             const std::function<void(std::string_view name)>& each) = 0;

  /// Gives the file open as `fd` the modification and access time `seconds` (whole seconds).
  virtual int stamp(int fd, std::int64_t seconds) = 0;
  /// Starts writing back `count` bytes from `offset` of `fd`; it waits for none of them. The
  /// disk may hold the file until they are on its medium, after `fd` is closed.
  virtual void start_writeback(int fd, std::uint64_t offset, std::uint64_t count) = 0;
  /// Starts putting everything written on the filesystem that holds `fd` on its medium; it
  /// waits for none of it. The sync that must find it there is still made.
  virtual void start_sync(int fd);
  /// Waits for the writing back and the syncs started and lets go of every file held for them:
  /// a dropped file gives its room back only then. A sync waits for them too.
  virtual void finish_writeback();
  /// Puts the data of `fd` on its medium.
  virtual int sync_data(int fd) = 0;
  /// Puts the file open as `fd` and its directory entry on the medium: with `whole_filesystem`,
  /// everything written on the filesystem that holds it, with any write-back error on it since
  /// the descriptor was opened.
  virtual int sync(int fd, bool whole_filesystem) = 0;
  /// Tells the disk how the file open as `fd` is read.
  virtual void advise_reading(int fd, Reading reading) = 0;

  /// The bytes free to an ordinary user on the filesystem holding `host_path`.
  virtual std::optional<std::uint64_t> free_bytes(const std::string& host_path) = 0;
  /// What the disk whose root is `root` offers new files; nothing when that cannot be known (a
  /// medium that could not be measured whole). A host filesystem that cannot say its free
  /// bytes offers none, in sectors.
  virtual std::optional<DiskRoom> free_room(const std::string& root);
  /// Which medium holds the directory `root`; nothing when it cannot be looked at.
  virtual std::optional<MediumIdentity> medium_identity(const std::string& root) = 0;
};

/// The disks the program uses, behind one interface, which every disk operation calls: each call
/// goes to the disk that stands behind the drive whose root holds its path, or that opened its
/// descriptor (see drive_mapping.h); a path on no such drive goes to disk_interface().
DiskInterface& disks();

/// The host's own filesystem as the program uses it: the real one unless another was put in its
/// place. Drives of plain folders are it; a simulated medium wraps it.
DiskInterface& disk_interface();

/// Puts `replacement` in place of the host disk in use for as long as it lives.
class DiskInterfaceReplacement {
 public:
  explicit DiskInterfaceReplacement(DiskInterface& replacement);
  DiskInterfaceReplacement(const DiskInterfaceReplacement&) = delete;
  DiskInterfaceReplacement& operator=(const DiskInterfaceReplacement&) = delete;
  ~DiskInterfaceReplacement();

 private:
  DiskInterface* previous_;
};

/// Writes all of `bytes` to `fd` through disks(), retrying short writes and
/// interruptions; the count actually written.
std::size_t write_fully(int fd, std::string_view bytes);

}  // namespace dos

#endif  // DSPAN_DOS_HOST_DISK_INTERFACE_H_
