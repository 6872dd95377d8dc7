#ifndef DSPAN_DOS_HOST_IMAGE_DRIVE_H_
#define DSPAN_DOS_HOST_IMAGE_DRIVE_H_

#include <memory>
#include <string>

namespace dos {

class DiskInterface;

/// The disk inside the image file or block device at `image_path`, named as a drive's root: it
/// is given every call on a path at or below `image_path` ("<image>/SAVE/X.DAT" is SAVE/X.DAT
/// inside it) and on the descriptors it hands out. Nothing when the program reads no disk
/// there: the drive is then not there, as for a root that does not exist.
std::shared_ptr<DiskInterface> image_disk(const std::string& image_path);

}  // namespace dos

#endif  // DSPAN_DOS_HOST_IMAGE_DRIVE_H_
