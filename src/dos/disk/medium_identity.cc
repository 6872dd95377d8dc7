/*
 * Turns a drive number into its letter and host root, has the image checked against the drive's
 * size, then asks the host for the medium's identity.
 */
#include "dos/disk/medium_identity.h"

#include <string>

#include "dos/disk/image_media.h"

#include "dos/host/disk_interface.h"
#include "dos/host/drive_mapping.h"

namespace dos {

std::optional<MediumIdentity> medium_in_drive(int drive) {
  if (drive < 1 || drive > 26)
    return std::nullopt;
  const std::optional<std::string> root = drive_root(static_cast<char>('A' + drive - 1));
  if (!root)
    return std::nullopt;
  check_image_agrees_with_size(static_cast<char>('A' + drive - 1));
  return disks().medium_identity(*root);
}

}  // namespace dos
