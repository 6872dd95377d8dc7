/*
 * Swaps disks by mounting a fresh tmpfs on one directory and copying files in and out. The
 * constructor makes a trial mount and takes it off again, so usable() has to be true before insert
 * is called with a disk.
 */
#include "harness/disk_media.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace media {

MountedMedia::MountedMedia() {
  ::mkdir(root_.c_str(), 0755);
  if (::mount("tmpfs", root_.c_str(), "tmpfs", 0, "size=1m") != 0) {
    why_ = "cannot mount a tmpfs on " + root_ + ": " + std::strerror(errno);
    return;
  }
  ::umount2(root_.c_str(), MNT_DETACH);
  usable_ = true;
}

MountedMedia::~MountedMedia() {
  // Saves the last disk and unmounts it while dir_, which holds the mount point, still exists.
  if (usable_)
    insert(0);
}

std::string MountedMedia::disk(int number) {
  const std::string path = dir_ / ("disk" + std::to_string(number));
  ::mkdir(path.c_str(), 0755);
  return path;
}

void MountedMedia::insert(int number) {
  // A disk left in the drive stays the same medium.
  if (number == inserted_)
    return;
  if (inserted_ != 0) {
    const std::string kept = disk(inserted_);
    // Copied before the unmount, which discards the tmpfs; clearing the old copy keeps files
    // deleted on the disk from coming back.
    run("rm -rf '" + kept + "' && mkdir '" + kept + "' && cp -a '" + root_ + "/.' '" + kept + "/'");
    ::umount2(root_.c_str(), MNT_DETACH);
  }
  inserted_ = number;
  if (number == 0)
    return;
  ASSERT_EQ(::mount("tmpfs", root_.c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
  run("cp -a '" + disk(number) + "/.' '" + root_ + "/'");
}

void MountedMedia::run(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace media
