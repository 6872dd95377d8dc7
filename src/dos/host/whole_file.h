#ifndef DSPAN_DOS_HOST_WHOLE_FILE_H_
#define DSPAN_DOS_HOST_WHOLE_FILE_H_

#include <optional>
#include <string>

#include "dos/disk/status.h"
#include "dos/host/disk_interface.h"
#include "dos/host/owned_fd.h"

namespace dos {

/// What a look at a name found: the file that holds it, or nothing and the look's errno.
struct NameLook {
  std::optional<FileStatus> held;
  int failure = 0;
};

/// Looks at the name `host_path`, a link not followed; by its name in the directory open as
/// `directory_fd` where that is not -1.
NameLook look_at_name(const std::string& host_path, int directory_fd = -1);

/// A file that takes its name only when finished, so that no way out of a run leaves a file that
/// looks whole and isn't; until then an older file of its name stays as it was. Where the host
/// filesystem can, it is written with no name at all (O_TMPFILE) and linked under its name when
/// finished; elsewhere (FAT) under the first unfinished name beside it that no file holds, and
/// renamed. A file of another's, whatever its name, is never removed. Dropped unfinished, it
/// leaves nothing. The disk is told the name it will take from the start, so that a medium that
/// counts entries and bytes counts them for that name.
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

  /// Starts the file that is to take the name `host_path`: a new file, never one opened through a
  /// link or onto a device; a file of an unfinished name already there stays as it is. A DOS
  /// error when that fails (error::no_directory_entry: the directory has no entry left for it)
  /// or when anything but a regular file or a symbolic link holds the name: a directory, a FIFO
  /// or a device, never opened, or the source being read.
  Status create(const std::string& host_path, Taking taking = Taking::replacing);
  /// As create(), with the name already looked at just before (`looked`), the file opened and
  /// named by its name in its directory open as `directory_fd` (-1: by its path). The
  /// directory stays open until the file is finished or dropped.
  Status create(const std::string& host_path, Taking taking, const NameLook& looked,
                int directory_fd);

  bool is_open() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }
  /// The name the file takes when finished.
  const std::string& path() const { return path_; }
  /// Where the file is written until then; for a file with no name, the unfinished name that
  /// stands for it, where no file is.
  const std::string& unfinished_path() const { return unfinished_; }

  /// Gives the file its own name and closes it, replacing an older file or a symbolic link of
  /// that name in one step. The DOS error, with nothing of it left, when the close or the
  /// renaming fails or the name is now held by anything but a regular file or a link.
  Status finish();

  /// Closes and drops the unfinished file; an older file of the name stays as it was.
  void discard();

 private:
  /// Names the file path_, over an older file where it may; false, errno set, when not.
  bool give_name();
  /// Names the file path_ where nothing holds that name; false, errno set (EEXIST: held), when not.
  bool take_new_name();
  /// Names the file path_ in place of the older file there, in one step.
  bool replace_older();
  /// Closes the named file; its name goes again when the close fails.
  bool closed_whole();

  OwnedFd fd_;
  bool unnamed_ = false;
  Taking taking_ = Taking::replacing;
  int directory_fd_ = -1;  ///< the file's directory, open; -1: named by its path
  std::string directory_;  ///< the directory of path_
  std::string path_;
  std::string unfinished_;
};

}  // namespace dos

#endif  // DSPAN_DOS_HOST_WHOLE_FILE_H_
