#ifndef DSPAN_TESTS_HARNESS_DISK_MEDIA_H_
#define DSPAN_TESTS_HARNESS_DISK_MEDIA_H_

// Disks of a set swapped in a drive in the two ways a host does it: a link at the drive's root
// re-pointed to another directory, or another filesystem mounted at the drive's root. Two tmpfs
// mounted there one after the other have the same device and root inode and differ only in their
// filesystem id and their contents, as two sticks put one after the other into one port.

#include <string>

#include "pty/temp_tree.h"

namespace media {

/// Disks 1..n that can be put into one drive; disk(n) is where disk n's files are while it is
/// out of the drive, and insert(0) takes every disk out.
class DiskMedia {
 public:
  virtual ~DiskMedia() = default;
  virtual std::string drive_root() const = 0;
  virtual std::string disk(int number) = 0;
  virtual void insert(int number) = 0;
  virtual int inserted() const = 0;
};

/// The drive's root a link re-pointed at the disk's directory.
class LinkedMedia : public DiskMedia {
 public:
  std::string drive_root() const override { return set_.drive_root(); }
  std::string disk(int number) override { return set_.disk(number); }
  void insert(int number) override { set_.insert(number); }
  int inserted() const override { return set_.inserted(); }

 private:
  pty::DiskSet set_{6};
};

/// The drive's root a directory where a fresh tmpfs is mounted for each disk put in; a disk's
/// files are kept apart while it is out and copied in, times and all, when it is put in.
class MountedMedia : public DiskMedia {
 public:
  MountedMedia();
  ~MountedMedia() override;
  MountedMedia(const MountedMedia&) = delete;
  MountedMedia& operator=(const MountedMedia&) = delete;

  bool usable() const { return usable_; }
  const std::string& why() const { return why_; }

  std::string drive_root() const override { return root_; }
  std::string disk(int number) override;
  void insert(int number) override;
  int inserted() const override { return inserted_; }

 private:
  static void run(const std::string& command);

  pty::TempDir dir_;
  std::string root_ = dir_ / "drive";
  int inserted_ = 0;
  bool usable_ = false;
  std::string why_;
};

}  // namespace media

#endif  // DSPAN_TESTS_HARNESS_DISK_MEDIA_H_
