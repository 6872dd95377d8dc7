#include "dos/disk/medium_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "dos/disk/drives.h"
#include "dos/disk/host_files.h"

#ifdef __linux__
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#endif

namespace dos {

namespace {

std::uint64_t filesystem_id_of(const struct statfs& filesystem) {
  // The id is two ints whose meaning the kernel keeps to itself; copied as one opaque number.
  std::uint64_t id = 0;
  static_assert(sizeof filesystem.f_fsid <= sizeof id);
  std::memcpy(&id, &filesystem.f_fsid, sizeof filesystem.f_fsid);
  return id;
}

std::optional<std::uint32_t> volume_serial_of([[maybe_unused]] int root) {
#if defined(__linux__) && defined(FAT_IOCTL_GET_VOLUME_ID)
  __u32 serial = 0;
  // Any other filesystem refuses the request (ENOTTY): it has no serial to give.
  if (ioctl(root, FAT_IOCTL_GET_VOLUME_ID, &serial) == 0)
    return static_cast<std::uint32_t>(serial);
#endif
  return std::nullopt;
}

}  // namespace

std::optional<MediumIdentity> medium_in_drive(int drive) {
  if (drive < 1 || drive > 26)
    return std::nullopt;
  const std::optional<std::string> root = drive_root(static_cast<char>('A' + drive - 1));
  if (!root)
    return std::nullopt;
  // One open of the root answers all three questions about the same directory, even if the
  // link to it were re-pointed meanwhile.
  OwnedFd fd(open(root->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat status {};
  struct statfs filesystem {};
  if (!fd.valid() || fstat(fd.get(), &status) != 0 || fstatfs(fd.get(), &filesystem) != 0)
    return std::nullopt;
  MediumIdentity identity;
  identity.device = static_cast<std::uint64_t>(status.st_dev);
  identity.root_inode = static_cast<std::uint64_t>(status.st_ino);
  identity.filesystem_id = filesystem_id_of(filesystem);
  identity.volume_serial = volume_serial_of(fd.get());
  return identity;
}

}  // namespace dos
