/*
 * Serves host-style file calls from a FAT image instead of the host's own filesystem. A call given
 * a path goes through inner(), which cuts it down to a path in the image and mounts the volume
 * when needed. A call given a descriptor finds its OpenFile in open_files_ and uses volume_
 * directly: let_medium_go() leaves the volume alone while a descriptor is open. New files are
 * written through a FatFileWriter and get their directory entry in commit(), reached from
 * link_unnamed() or close(). Failures come back as -1 or an empty optional, with errno set.
 */
#include "dos/host/fat_disk.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <span>
#include <utility>
#include <vector>

#include "dos/host/fat_entry_status.h"
#include "dos/host/fat_file_reader.h"
#include "dos/host/fat_file_writer.h"
#include "dos/host/fat_image_paths.h"
#include "dos/host/file_byte_store.h"
#include "dos/host/host_dates.h"

namespace dos {

namespace {

/// The name an unnamed file is begun under; it never reaches a directory entry.
constexpr std::string_view unnamed_placeholder = "UNNAMED.NEW";

std::string last_part(std::string_view inner) {
  const std::size_t slash = inner.find_last_of('/');
  return std::string(slash == std::string_view::npos ? inner : inner.substr(slash + 1));
}

// The first cluster alone does not settle it, so the empty name is asked for too.
bool is_root(const FatEntry& entry) {
  return entry.is_directory() && entry.entry.first_cluster == 0 && entry.name.empty();
}

/// The host's own identity of the image file, for a volume that carries no serial number.
std::uint64_t host_identity_of(const std::string& image) {
  struct stat info {};
  if (::stat(image.c_str(), &info) != 0)
    return 0;
  // Bit 48 is flipped, the device number starts at bit 32 and the inode at bit 0: device 0x801
  // with inode 5 gives 0x1080100000005. Images on one host device differ by their inode.
  return (std::uint64_t{1} << 48) ^ (static_cast<std::uint64_t>(info.st_dev) << 32) ^
         static_cast<std::uint64_t>(info.st_ino);
}

/// The state of the image file at `image`; nothing for a device, whose medium may be swapped
/// without a trace on the host, or for what cannot be looked at.
std::optional<ImageFileState> image_file_state(const std::string& image) {
  struct stat info {};
  if (::stat(image.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  // The change time stands beside the modification time because a program can set the latter back
  // after a write, and doing so moves the former.
  return ImageFileState{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino),
                        static_cast<std::uint64_t>(info.st_size),
                        static_cast<std::int64_t>(info.st_mtim.tv_sec),
                        static_cast<std::int64_t>(info.st_mtim.tv_nsec),
                        static_cast<std::int64_t>(info.st_ctim.tv_sec),
                        static_cast<std::int64_t>(info.st_ctim.tv_nsec)};
}

/// `inner` with `.` and `..` taken away lexically, never above the root.
std::string normalised(std::string_view inner) {
  // The parts are views into `inner` and are joined before it can go away. "SAVE/./A/../X.DAT"
  // leaves SAVE and X.DAT; "../X.DAT" leaves X.DAT; a path that comes down to the root gives an
  // empty string.
  std::vector<std::string_view> parts;
  while (!inner.empty()) {
    const std::size_t slash = inner.find('/');
    const std::string_view part = inner.substr(0, slash);
    // With no slash left, the part was the whole rest, and the empty view ends the loop.
    inner = slash == std::string_view::npos ? std::string_view() : inner.substr(slash + 1);
    if (part == "..") {
      if (!parts.empty())
        parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
  }
  std::string joined;
  for (const std::string_view part : parts)
    joined = joined_in_image(joined, part);
  return joined;
}

}  // namespace

FatDisk::FatDisk(std::string image)
    : image_(std::move(image)), descriptors_(ImageDescriptors::next_range()) {
  // Trailing slashes go, so that paths are matched against one spelling of the image; a lone "/"
  // is kept.
  while (image_.size() > 1 && image_.back() == '/')
    image_.pop_back();
}

FatDisk::~FatDisk() {
  // Writers give their clusters back to the volume: they go first.
  open_files_.clear();
}

std::string_view FatDisk::reason() const {
  return reason_;
}

// Open readers and writers work on the volume, so one open descriptor is enough to keep it. Called
// twice in a row, the second call finds no volume_ and leaves what let_go_ holds as it is.
void FatDisk::let_medium_go() {
  if (!open_files_.empty())
    return;
  // A volume with changes not yet on the image is read again, as any other.
  if (volume_ && !volume_->has_unwritten_changes()) {
    // The state is taken while the volume has nothing unwritten, so it describes the very image
    // that the kept volume knows. A device has no state to compare, and its volume is dropped
    // below.
    let_go_state_ = image_file_state(image_);
    if (let_go_state_)
      let_go_ = std::move(volume_);
  } else if (volume_) {
    // The dropped volume can no longer sync what it wrote: the debt is noted here and volume()
    // passes it to the next one mounted.
    sync_owed_ = true;
  }
  volume_.reset();
  // A remembered failure is forgotten too, so that the next call tries the new medium.
  not_ready_ = 0;
}

// Gives the mounted volume, or null with errno set. It tries in turn the volume in use, a
// remembered failure, the volume let go, and a fresh mount. The pointer stays good until
// let_medium_go() drops the volume.
FatVolume* FatDisk::volume() {
  if (volume_)
    return volume_.get();
  // A failed mount is not tried again at each call: its errno is repeated until let_medium_go()
  // clears it.
  if (not_ready_ != 0) {
    errno = not_ready_;
    return nullptr;
  }
  if (let_go_) {
    // The same image file, untouched while the key was awaited: the medium as it was mounted,
    // its lost clusters already freed and its directories already read.
    std::unique_ptr<FatVolume> kept = std::move(let_go_);
    // let_go_ is filled only together with a state, so an image that can no longer be looked at
    // never matches. On a mismatch the old volume is destroyed at the end of this block, before
    // the image is opened afresh.
    if (image_file_state(image_) == let_go_state_) {
      volume_ = std::move(kept);
      return volume_.get();
    }
  }
  std::unique_ptr<FileByteStore> store = FileByteStore::open(image_);
  if (!store) {
    not_ready_ = errno != 0 ? errno : ENODEV;
    reason_ = std::strerror(not_ready_);
    // Set again because strerror() may change errno.
    errno = not_ready_;
    return nullptr;
  }
  FatResult<std::unique_ptr<FatVolume>> mounted = FatVolume::mount(std::move(store));
  FatError error = mounted.error;
  if (mounted.ok()) {
    // Clusters a stop left with no entry go back, as fsck would give them back; the walk also
    // finds a damaged volume before anything is written on it.
    const FatResult<std::uint32_t> freed = mounted.value->free_lost_clusters();
    // A read-only image cannot have its lost clusters freed, which is no reason to refuse reading
    // it.
    error = freed.error == FatError::read_only ? FatError::ok : freed.error;
    // The freed clusters are synced before the volume is put to use; when none were freed the
    // image is not written.
    if (error == FatError::ok && freed.ok() && freed.value > 0)
      error = mounted.value->sync();
  }
  // One exit for a failed mount, a failed walk and a failed sync: volume_ stays empty, and the
  // mounted volume goes with `mounted`.
  if (error != FatError::ok) {
    not_ready_ = errno_of(error);
    reason_ = describe(error);
    errno = not_ready_;
    return nullptr;
  }
  volume_ = std::move(mounted.value);
  if (sync_owed_)
    volume_->owe_sync();
  sync_owed_ = false;
  // The device number belongs to the medium, so it is worked out at each fresh mount. A volume
  // taken back from let_go_ keeps the number it had.
  device_ = image_device(volume_->volume_serial(), host_identity_of(image_));
  return volume_.get();
}

// The -1 lets a caller return the failure in one step; callers that give an optional ignore it and
// return nothing.
int FatDisk::failure(FatError error) {
  reason_ = describe(error);
  errno = errno_of(error);
  return -1;
}

int FatDisk::failure_with(int errno_value) {
  reason_ = std::strerror(errno_value);
  errno = errno_value;
  return -1;
}

// The path is checked before the mount, so one outside the image fails with ENOENT without
// touching the medium. When a path is returned, volume_ is set, and callers use it without asking
// again.
std::optional<std::string> FatDisk::inner(const std::string& host_path) {
  std::optional<std::string> path = path_in_image(image_, host_path);
  if (!path) {
    failure_with(ENOENT);
    return std::nullopt;
  }
  if (volume() == nullptr)
    return std::nullopt;
  return path;
}

// The pointer stays valid while other descriptors come and go, as map nodes do not move; it ends
// when close() erases this one. An unknown number sets errno and leaves reason_ alone.
FatDisk::OpenFile* FatDisk::open_file(int fd) {
  const auto found = open_files_.find(fd);
  if (found == open_files_.end()) {
    errno = EBADF;
    return nullptr;
  }
  return &found->second;
}

// Takes the file by value: when no number is free it is destroyed here, its writer with it, and
// the call fails with EMFILE.
int FatDisk::hand_out(OpenFile file) {
  // The numbers of closed files come round again only after the whole range was handed out.
  for (int tried = 0; tried < ImageDescriptors::per_disk; ++tried) {
    const int fd = descriptors_.first + next_fd_;
    // The search goes on from the number after the last one given, wrapping from per_disk - 1 to
    // 0, so a stale descriptor is not soon taken for a new file.
    next_fd_ = (next_fd_ + 1) % ImageDescriptors::per_disk;
    if (open_files_.count(fd) == 0) {
      open_files_.emplace(fd, std::move(file));
      return fd;
    }
  }
  return failure_with(EMFILE);
}

// Needs a mounted volume: callers come through inner() or hold an open descriptor.
std::optional<FileStatus> FatDisk::status_inside(const std::string& path) {
  FatResult<FatEntry> found = volume_->lookup(path);
  if (!found.ok()) {
    failure(found.error);
    return std::nullopt;
  }
  const FatEntry& entry = found.value;
  // The root gets a fixed inode, the same one medium_identity() reports.
  if (is_root(entry))
    return status_of_fat_entry(entry.entry, device_, image_root_inode);
  std::uint32_t directory_cluster = 0;
  // An entry with no cluster, such as an empty file, cannot be known by its first cluster. Its
  // directory's cluster and its slot there identify it instead; 0 is used when the directory
  // cannot be looked up.
  if (entry.entry.first_cluster == 0) {
    FatResult<FatEntry> directory = volume_->lookup(directory_in_image(normalised(path)));
    directory_cluster = directory.ok() ? directory.value.entry.first_cluster : 0;
  }
  return status_of_fat_entry(entry.entry, device_,
                             image_inode(entry.entry, directory_cluster, entry.short_slot));
}

int FatDisk::open(const std::string& host_path, int flags, [[maybe_unused]] mode_t mode) {
  const std::optional<std::string> path = inner(host_path);
  if (!path)
    return -1;
  // O_CREAT leads to a writer even with read-only access, since a file can only be made through
  // one.
  if ((flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT) != 0) {
    const int fd = open_writer(*path, flags);
    // The permission is kept in the OpenFile and becomes an attribute when the entry is written:
    // mode 0444 makes the file read-only, 0644 does not.
    if (OpenFile* file = fd >= 0 ? open_file(fd) : nullptr)
      file->read_only = (mode & S_IWUSR) == 0;
    return fd;
  }
  return open_inside(*path, flags);
}

int FatDisk::open_at(int directory_fd, const std::string& name, int flags) {
  const OpenFile* directory = open_file(directory_fd);
  if (directory == nullptr)
    return -1;
  if (!directory->directory)
    return failure_with(ENOTDIR);
  // No inner() is needed: the open directory holds the volume in place and its path is already one
  // inside the image.
  const std::string path = joined_in_image(directory->path, name);
  if ((flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT) != 0)
    return open_writer(path, flags);
  return open_inside(path, flags);
}

int FatDisk::open_inside(const std::string& path, int flags) {
  FatResult<FatEntry> found = volume_->lookup(path);
  if (!found.ok())
    return failure(found.error);
  OpenFile file;
  file.path = normalised(path);
  // A directory needs no reader: its descriptor carries just the path, and read_directory() lists
  // it when asked.
  if (found.value.is_directory()) {
    file.directory = true;
    return hand_out(std::move(file));
  }
  if ((flags & O_DIRECTORY) != 0)
    return failure_with(ENOTDIR);
  FatResult<std::unique_ptr<FatFileReader>> reader = volume_->open_file(path);
  if (!reader.ok())
    return failure(reader.error);
  file.reader = std::move(reader.value);
  // The status is taken once at opening. status_of() answers from it, so a later rename of the
  // path does not disturb the descriptor.
  file.status = status_inside(path);
  return hand_out(std::move(file));
}

// A name already taken passes only with O_TRUNC and without O_CREAT and O_EXCL together; a missing
// one passes only with O_CREAT. The descriptor is for writing: read() on it fails with EBADF,
// whatever access was asked.
int FatDisk::open_writer(const std::string& path, int flags) {
  FatResult<FatEntry> found = volume_->lookup(path);
  if (found.ok()) {
    if (found.value.is_directory())
      return failure(FatError::is_directory);
    if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0)
      return failure(FatError::exists);
    // A file is written whole and then takes its name; it is never changed in place.
    if ((flags & O_TRUNC) == 0)
      return failure_with(EOPNOTSUPP);
  } else if (found.error != FatError::not_found || (flags & O_CREAT) == 0) {
    return failure(found.error);
  }
  FatResult<std::unique_ptr<FatFileWriter>> writer = volume_->create_file(path);
  if (!writer.ok())
    return failure(writer.error);
  OpenFile file;
  file.path = normalised(path);
  file.writer = std::move(writer.value);
  // close() will write the entry, and link_unnamed() refuses such a file.
  file.commit_at_close = true;
  return hand_out(std::move(file));
}

int FatDisk::open_unnamed(const std::string& directory, mode_t mode,
                          const std::string& final_name) {
  const std::optional<std::string> path = inner(directory);
  if (!path)
    return -1;
  FatResult<FatEntry> found = volume_->lookup(*path);
  if (!found.ok())
    return failure(found.error);
  if (!found.value.is_directory())
    return failure(FatError::not_directory);
  // Begun under the name it is to take, which says how many entries it needs: a root with too
  // few left refuses it now, before any cluster is written. The name itself is given at the
  // link; a file taking the place of another is begun under a placeholder of one entry.
  std::string begun(unnamed_placeholder);
  // The final name serves only if it lies in this very directory and is not yet taken. Both sides
  // are normalised first, so that "SAVE/." and "SAVE" compare equal.
  const std::optional<std::string> final_path = path_in_image(image_, final_name);
  if (final_path && directory_in_image(normalised(*final_path)) == normalised(*path) &&
      volume_->lookup(*final_path).error == FatError::not_found)
    begun = last_part(normalised(*final_path));
  FatResult<std::unique_ptr<FatFileWriter>> writer =
      volume_->create_file(joined_in_image(*path, begun));
  if (!writer.ok())
    return failure(writer.error);
  OpenFile file;
  // Until commit() this is the directory, not the file; link_unnamed() compares the new name's
  // directory with it.
  file.path = normalised(*path);
  file.writer = std::move(writer.value);
  file.read_only = (mode & S_IWUSR) == 0;
  return hand_out(std::move(file));
}

// Writes the directory entry, with the time from stamp() if one was given and the present time
// otherwise. Expects a writer that has not failed; `path` must be normalised, as its last part
// becomes the name.
int FatDisk::commit(OpenFile& file, const std::string& path) {
  const std::time_t moment =
      file.stamped ? static_cast<std::time_t>(*file.stamped) : std::time(nullptr);
  const PackedStamp stamp = packed_stamp_of(moment);
  std::uint8_t attributes = fat_attribute::archive;
  if (file.read_only)
    attributes |= fat_attribute::read_only;
  // The name must be in place before the commit, as the file may have been begun under another.
  file.writer->take_name(last_part(path));
  const FatError committed = file.writer->commit(stamp.date, stamp.time, attributes);
  if (committed != FatError::ok)
    return failure(committed);
  // Set only after success. From here status_of() and stamp() work on the entry; a writer left
  // unnamed loses its clusters at close().
  file.named = true;
  file.path = path;
  return 0;
}

int FatDisk::link_unnamed(int fd, const std::string& to) {
  OpenFile* file = open_file(fd);
  if (file == nullptr)
    return -1;
  // Only a writer from open_unnamed() can be linked, and only once.
  if (!file->writer || file->named || file->commit_at_close)
    return failure_with(EINVAL);
  std::optional<std::string> path = path_in_image(image_, to);
  if (!path)
    return failure_with(EXDEV);
  *path = normalised(*path);
  // The file was begun for its directory: a name elsewhere is another directory's entry.
  const FatResult<FatEntry> here = volume_->lookup(file->path);
  const FatResult<FatEntry> there = volume_->lookup(directory_in_image(*path));
  // Directories are compared by first cluster, so two spellings of one directory agree. A missing
  // one counts as elsewhere.
  if (!here.ok() || !there.ok() ||
      here.value.entry.first_cluster != there.value.entry.first_cluster)
    return failure_with(EXDEV);
  // A link never replaces: a taken name gives EEXIST's error, and rename_replacing() is the call
  // for that.
  const FatResult<FatEntry> held = volume_->lookup(*path);
  if (held.ok())
    return failure(FatError::exists);
  if (held.error != FatError::not_found)
    return failure(held.error);
  // A file that lost bytes in a failed write() must not get an entry.
  if (file->failed)
    return failure_with(EIO);
  return commit(*file, *path);
}

ssize_t FatDisk::read(int fd, void* into, std::size_t size) {
  OpenFile* file = open_file(fd);
  if (file == nullptr)
    return -1;
  if (file->directory)
    return failure_with(EISDIR);
  if (!file->reader)
    return failure_with(EBADF);
  const FatResult<std::size_t> got =
      file->reader->read(std::span<std::uint8_t>(static_cast<std::uint8_t*>(into), size));
  if (!got.ok())
    return failure(got.error);
  return static_cast<ssize_t>(got.value);
}

// Takes the whole buffer or fails; there is no short count. After one failure the file refuses
// more bytes with EIO, and neither link_unnamed() nor close() will name it.
ssize_t FatDisk::write(int fd, const void* bytes, std::size_t size) {
  OpenFile* file = open_file(fd);
  if (file == nullptr)
    return -1;
  if (!file->writer)
    return failure_with(EBADF);
  if (file->failed)
    return failure_with(EIO);
  const FatError written = file->writer->write(
      std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(bytes), size));
  if (written != FatError::ok) {
    // What the writer took of the bytes is not known: the file can only be given up.
    file->failed = true;
    return failure(written);
  }
  return static_cast<ssize_t>(size);
}

// The descriptor is gone afterwards even when the commit failed, so a caller must not close it
// again.
int FatDisk::close(int fd) {
  const auto found = open_files_.find(fd);
  if (found == open_files_.end())
    return failure_with(EBADF);
  int result = 0;
  OpenFile& file = found->second;
  if (file.writer && file.commit_at_close && !file.named)
    result = file.failed ? failure_with(EIO) : commit(file, file.path);
  // Destroying the writer may touch the image and change errno, so the value is saved across the
  // erase.
  const int failure_errno = errno;
  // A writer never linked gives its clusters back here.
  open_files_.erase(found);
  errno = failure_errno;
  return result;
}

int FatDisk::rename(const std::string& from, const std::string& to) {
  const std::optional<std::string> source = inner(from);
  const std::optional<std::string> target = path_in_image(image_, to);
  // When the source failed, inner() has set errno already; a target outside the image is EXDEV, as
  // between two filesystems.
  if (!source || !target)
    return source ? failure_with(EXDEV) : -1;
  const FatError renamed = volume_->rename(*source, *target);
  return renamed == FatError::ok ? 0 : failure(renamed);
}

int FatDisk::rename_replacing(const std::string& from, const std::string& to) {
  const std::optional<std::string> source = inner(from);
  const std::optional<std::string> target = path_in_image(image_, to);
  if (!source || !target)
    return source ? failure_with(EXDEV) : -1;
  // Unlike rename(), this asks the volume to let the source take the target's place.
  const FatError replaced = volume_->replace(*source, *target);
  return replaced == FatError::ok ? 0 : failure(replaced);
}

int FatDisk::remove(const std::string& host_path) {
  const std::optional<std::string> path = inner(host_path);
  if (!path)
    return -1;
  const FatError removed = volume_->remove_file(*path);
  return removed == FatError::ok ? 0 : failure(removed);
}

int FatDisk::make_directory(int directory_fd, const std::string& name,
                            [[maybe_unused]] mode_t mode) {
  std::optional<std::string> path;
  // With AT_FDCWD the name is a full host-style path and goes through inner(); otherwise it is
  // joined to the open directory's path. An unknown descriptor leaves `path` empty, with errno set
  // by open_file().
  if (directory_fd == AT_FDCWD) {
    path = inner(name);
  } else if (const OpenFile* directory = open_file(directory_fd)) {
    if (!directory->directory)
      return failure_with(ENOTDIR);
    path = joined_in_image(directory->path, name);
  }
  if (!path)
    return -1;
  const PackedStamp now = packed_stamp_of(std::time(nullptr));
  const FatError made = volume_->make_directory(*path, now.date, now.time);
  return made == FatError::ok ? 0 : failure(made);
}

int FatDisk::change_mode(const std::string& host_path, unsigned mode) {
  const std::optional<std::string> path = inner(host_path);
  if (!path)
    return -1;
  const FatResult<FatEntry> found = volume_->lookup(*path);
  if (!found.ok())
    return failure(found.error);
  // Of the mode only the owner's write bit counts: 0444 sets the read-only attribute, 0644 clears
  // it. The other attributes are carried over unchanged.
  std::uint8_t attributes = found.value.entry.attributes & ~fat_attribute::read_only;
  if ((mode & S_IWUSR) == 0)
    attributes |= fat_attribute::read_only;
  const FatError set = volume_->set_attributes(*path, attributes);
  return set == FatError::ok ? 0 : failure(set);
}

std::optional<FileStatus> FatDisk::status(const std::string& host_path,
                                          [[maybe_unused]] Links links) {
  // FAT has no links: following one or not is the same look.
  const std::optional<std::string> path = inner(host_path);
  if (!path)
    return std::nullopt;
  return status_inside(*path);
}

std::optional<FileStatus> FatDisk::status_of(int fd) {
  const OpenFile* file = open_file(fd);
  if (file == nullptr)
    return std::nullopt;
  // A reader answers with its status from opening; a directory or a named writer is looked up
  // anew. What remains below is a writer with no entry yet.
  if (file->reader && file->status)
    return file->status;
  if (file->directory || file->named)
    return status_inside(file->path);
  // A file not yet in any directory: known by its descriptor until it has an entry.
  const std::time_t moment =
      file->stamped ? static_cast<std::time_t>(*file->stamped) : std::time(nullptr);
  // The high part 2 keeps this inode apart from first clusters and from the high part 1 of
  // image_inode(): the fifth descriptor of the range gives 0x200000004. Once named, the file is
  // known by its entry's inode instead.
  return FileStatus{S_IFREG | (file->read_only ? 0444u : 0644u),
                    file->writer->size(),
                    device_,
                    (std::uint64_t{2} << 32) | static_cast<std::uint64_t>(fd - descriptors_.first),
                    static_cast<std::int64_t>(moment),
                    0};
}

std::optional<FileStatus> FatDisk::status_at(int directory_fd, const std::string& name) {
  const OpenFile* directory = open_file(directory_fd);
  if (directory == nullptr)
    return std::nullopt;
  if (!directory->directory) {
    failure_with(ENOTDIR);
    return std::nullopt;
  }
  return status_inside(joined_in_image(directory->path, name));
}

std::optional<bool> FatDisk::mount_point(const std::string& host_path) {
  const std::optional<std::string> path = inner(host_path);
  if (!path)
    return std::nullopt;
  const FatResult<FatEntry> found = volume_->lookup(*path);
  if (!found.ok()) {
    failure(found.error);
    return std::nullopt;
  }
  if (!found.value.is_directory()) {
    failure_with(ENOTDIR);
    return std::nullopt;
  }
  // The image's root is where its filesystem is, as a mounted floppy's root is.
  return is_root(found.value);
}

std::optional<std::string> FatDisk::real_path(const std::string& host_path) {
  const std::optional<std::string> path = inner(host_path);
  // The status is asked for just to make sure that the path exists.
  if (!path || !status_inside(*path))
    return std::nullopt;
  std::string resolved = image_;
  // realpath() allocates the string, so it is freed here; should it fail, the image's path is used
  // as given. With the image at /tmp/a.img, SAVE/./X.DAT becomes /tmp/a.img/SAVE/X.DAT.
  if (char* real = realpath(image_.c_str(), nullptr)) {
    resolved = real;
    std::free(real);
  }
  const std::string below = normalised(*path);
  return below.empty() ? resolved : resolved + "/" + below;
}

int FatDisk::read_directory(int directory_fd,
                            const std::function<void(std::string_view name)>& each) {
  const OpenFile* directory = open_file(directory_fd);
  if (directory == nullptr)
    return -1;
  if (!directory->directory)
    return failure_with(ENOTDIR);
  // The whole list is gathered before the first callback, and `directory` is not used after it, so
  // a callback may open or close descriptors.
  const FatResult<std::vector<FatEntry>> listed = volume_->list(directory->path);
  if (!listed.ok())
    return failure(listed.error);
  // The host lists both in every directory, the root too.
  each(".");
  each("..");
  for (const FatEntry& entry : listed.value)
    each(entry.name);
  return 0;
}

int FatDisk::stamp(int fd, std::int64_t seconds) {
  OpenFile* file = open_file(fd);
  if (file == nullptr)
    return -1;
  if (file->writer && !file->named) {
    // Its entry is not written yet: it takes the stamp when it is.
    file->stamped = seconds;
    return 0;
  }
  const PackedStamp stamp = packed_stamp_of(static_cast<std::time_t>(seconds));
  const FatError set = volume_->set_date_time(file->path, stamp.date, stamp.time);
  if (set != FatError::ok)
    return failure(set);
  // The status kept from opening would still show the old time, so it is taken again.
  if (file->status)
    file->status = status_inside(file->path);
  return 0;
}

// Does nothing: sync() is where changes are pushed to the image.
void FatDisk::start_writeback([[maybe_unused]] int fd, [[maybe_unused]] std::uint64_t offset,
                              [[maybe_unused]] std::uint64_t count) {}

int FatDisk::sync_data(int fd) {
  // Data and metadata are not told apart here: both calls sync the volume.
  return sync(fd, false);
}

// The descriptor only has to be an open one; the sync covers the whole volume, not just that file.
int FatDisk::sync(int fd, [[maybe_unused]] bool whole_filesystem) {
  // One image, one filesystem: its table (every copy) and then the image itself.
  if (open_file(fd) == nullptr)
    return -1;
  if (!volume_->writable())
    return 0;  // nothing can have been written on a read-only image
  const FatError synced = volume_->sync();
  return synced == FatError::ok ? 0 : failure(synced);
}

void FatDisk::advise_reading([[maybe_unused]] int fd, [[maybe_unused]] Reading reading) {}

std::optional<FatSpace> FatDisk::space() {
  if (volume() == nullptr)
    return std::nullopt;
  return volume_->space();
}

std::optional<FatGeometry> FatDisk::geometry() {
  if (volume() == nullptr)
    return std::nullopt;
  return volume_->geometry();
}

// Asking may itself mount the image, since readiness is known only by trying.
std::string FatDisk::why_not_ready() {
  return volume() == nullptr ? reason_ : std::string();
}

std::optional<std::uint64_t> FatDisk::free_bytes(const std::string& host_path) {
  if (!inner(host_path))
    return std::nullopt;
  const FatSpace space = volume_->space();
  // The first factor is widened, so the whole product is 64-bit: 2847 free clusters of one
  // 512-byte sector give 1457664 bytes.
  return std::uint64_t{space.free_clusters} * space.sectors_per_cluster * space.bytes_per_sector;
}

std::optional<DiskRoom> FatDisk::free_room(const std::string& root) {
  if (!inner(root))
    return std::nullopt;
  // Function 36h counts the image's own clusters, as DOS would count them on that floppy.
  const FatSpace space = volume_->space();
  // Two sectors of 512 bytes make a cluster of 1024, so 354 free clusters are 362496 bytes.
  const std::uint64_t cluster = std::uint64_t{space.sectors_per_cluster} * space.bytes_per_sector;
  return DiskRoom{space.free_clusters * cluster, cluster};
}

std::optional<MediumIdentity> FatDisk::medium_identity(const std::string& root) {
  const std::optional<std::string> path = inner(root);
  if (!path || !status_inside(*path))
    return std::nullopt;
  // device_ is read after inner(), which may have mounted another medium and changed it.
  return MediumIdentity{device_, image_root_inode, device_, volume_->volume_serial()};
}

}  // namespace dos
