#ifndef DSPAN_DOS_HOST_FAT_DISK_H_
#define DSPAN_DOS_HOST_FAT_DISK_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dos/host/disk_interface.h"
#include "dos/host/fat_error.h"
#include "dos/host/fat_volume.h"
#include "dos/host/image_descriptors.h"

namespace dos {

class FatFileReader;
class FatFileWriter;

/// What tells an image file that was changed or replaced from one that was not.
struct ImageFileState {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;
  std::int64_t modified_nanoseconds = 0;
  std::int64_t changed_seconds = 0;
  std::int64_t changed_nanoseconds = 0;

  bool operator==(const ImageFileState&) const = default;
};

/// A disk whose medium is the FAT12 or FAT16 filesystem in an image file or a block device,
/// read and written by the program itself. The paths it is given are host-style paths under the
/// image's own path: "<image>/SAVE/X.DAT" is SAVE/X.DAT in the image, "<image>" its root. A
/// path elsewhere is refused (ENOENT, EXDEV for a rename), never looked up on the host.
///
/// Files are written whole the FAT way: an unnamed file gets its clusters and complete chain
/// before its directory entry, which is written only when it is linked (or, opened with
/// O_CREAT, when it is closed); a stop before leaves lost clusters, freed at the next mount.
/// Its descriptors lie in a range of their own (ImageDescriptors).
///
/// An image that cannot be opened, is not FAT, is truncated or damaged is not ready: every
/// call fails with the errno of its reason (ENODEV, EIO, ...), and `reason()` tells it.
class FatDisk : public DiskInterface {
 public:
  explicit FatDisk(std::string image);
  ~FatDisk() override;

  /// The image's own path: the root of the drive.
  const std::string& image() const { return image_; }
  /// Whether `fd` is one of this disk's descriptors.
  bool holds(int fd) const { return descriptors_.holds(fd); }
  /// Why the last call that failed on the image failed (why it is not ready, a failed write);
  /// empty when none has.
  std::string_view reason() const;
  /// Free space as the image's own table counts it; nothing when it is not ready.
  std::optional<FatSpace> space();
  /// The image's own layout; nothing when it is not ready.
  std::optional<FatGeometry> geometry();
  /// Why the image is not ready (not FAT, damaged, cannot be opened); empty when it is.
  std::string why_not_ready();
  /// Lets the medium go when nothing is open on it: the next call mounts it again (another
  /// floppy in the device, an image put in place of another while a key was awaited), unless
  /// it is an image file that no one has touched since, whose volume is then kept as it was.
  void let_medium_go();

  int open(const std::string& host_path, int flags, mode_t mode) override;
  int open_at(int directory_fd, const std::string& name, int flags) override;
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
  int sync_data(int fd) override;
  int sync(int fd, bool whole_filesystem) override;
  void advise_reading(int fd, Reading reading) override;
  std::optional<std::uint64_t> free_bytes(const std::string& host_path) override;
  std::optional<DiskRoom> free_room(const std::string& root) override;
  std::optional<MediumIdentity> medium_identity(const std::string& root) override;

 private:
  /// A file or directory open on the image.
  struct OpenFile {
    std::string path;  ///< inside the image; a writer's directory until it has a name
    std::unique_ptr<FatFileReader> reader;
    std::unique_ptr<FatFileWriter> writer;
    bool directory = false;
    bool named = false;            ///< a writer whose entry is written
    bool commit_at_close = false;  ///< a writer opened under its name (O_CREAT)
    bool read_only = false;        ///< a writer made without write permission
    std::optional<std::int64_t> stamped;
    std::optional<FileStatus> status;
    bool failed = false;
  };

  FatVolume* volume();
  /// -1 with errno set for `error`, the reason kept.
  int failure(FatError error);
  int failure_with(int errno_value);
  std::optional<std::string> inner(const std::string& host_path);
  OpenFile* open_file(int fd);
  int hand_out(OpenFile file);
  std::optional<FileStatus> status_inside(const std::string& path);
  int open_inside(const std::string& path, int flags);
  int open_writer(const std::string& path, int flags);
  int commit(OpenFile& file, const std::string& path);

  std::string image_;
  ImageDescriptors descriptors_;
  std::unique_ptr<FatVolume> volume_;
  /// The volume let go at a key wait, with the image file's state then.
  std::unique_ptr<FatVolume> let_go_;
  std::optional<ImageFileState> let_go_state_;
  /// A volume let go with writes not synced: the next one's first sync syncs them too.
  bool sync_owed_ = false;
  int not_ready_ = 0;  ///< the errno of why the image is not ready; 0: it may be
  std::string reason_;
  std::uint64_t device_ = 0;
  std::map<int, OpenFile> open_files_;
  int next_fd_ = 0;
};

}  // namespace dos

#endif  // DSPAN_DOS_HOST_FAT_DISK_H_
