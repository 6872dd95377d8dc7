#ifndef DSPAN_DOS_DISK_WHOLE_FILE_H_
#define DSPAN_DOS_DISK_WHOLE_FILE_H_

#include <string>

#include "dos/disk/host_files.h"
#include "dos/disk/status.h"

namespace dos {

/// The DOS error for a file that could not be made, put on its medium or given its name, from
/// the host's `errno_value`: a FAT disk whose directory has no entry left reports a full disk,
/// and that is error::no_directory_entry.
Status error_of_failed_creation(int errno_value, const std::string& host_path);

/// A file written under the unfinished name beside its own and given its own name only when
/// finished, so that no way out of a run leaves a file that looks whole and isn't; until then
/// an older file of its name stays as it was. Dropped unfinished, it removes what it wrote.
/// What the caller writes it accounts on the medium itself, under unfinished_path().
class WholeFile {
 public:
  /// What the finished file may do to a file that holds its name.
  enum class Taking {
    replacing,        ///< replace it in one step (a copy of a newer source)
    never_replacing,  ///< never: a name held when the file starts or finishes stays as it is
  };

  WholeFile() = default;
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  WholeFile(WholeFile&& other) noexcept;
  WholeFile& operator=(WholeFile&& other) noexcept;
  ~WholeFile();

  /// Starts the file that is to take the name `host_path`. An unfinished file left in that
  /// directory by an earlier run is removed, and a new one created (never opened through a link
  /// or onto a device). A DOS error when that fails (error::no_directory_entry: the directory
  /// has no entry left for it) or when anything but a regular file or a symbolic link holds the
  /// name: a directory, a FIFO or a device, never opened, or the source being read.
  Status create(const std::string& host_path, Taking taking = Taking::replacing);

  bool is_open() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }
  /// The name the file takes when finished.
  const std::string& path() const { return path_; }
  /// Where the file is written until then.
  const std::string& unfinished_path() const { return unfinished_; }

  /// Closes the file and gives it its own name, replacing an older file or a symbolic link of
  /// that name in one step. The DOS error, with nothing of it left, when the close or the
  /// renaming fails or the name is now held by anything but a regular file or a link.
  Status finish();

  /// Closes and removes the unfinished file; an older file of the name stays as it was.
  void discard();

 private:
  OwnedFd fd_;
  Taking taking_ = Taking::replacing;
  std::string path_;
  std::string unfinished_;
};

}  // namespace dos

#endif  // DSPAN_DOS_DISK_WHOLE_FILE_H_
