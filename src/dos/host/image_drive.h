#ifndef DSPAN_DOS_HOST_IMAGE_DRIVE_H_
#define DSPAN_DOS_HOST_IMAGE_DRIVE_H_

#include <memory>
#include <string>

namespace dos {

class FatDisk;

/// The disk inside the image file or block device at `image_path`, named as a drive's root: it
/// is given every call on a path at or below `image_path` ("<image>/SAVE/X.DAT" is SAVE/X.DAT
/// inside it) and on the descriptors it hands out. The image is read when first used: one that
/// holds no FAT filesystem the program reads is a drive that is not ready.
std::shared_ptr<FatDisk> image_disk(const std::string& image_path);

}  // namespace dos

#endif  // DSPAN_DOS_HOST_IMAGE_DRIVE_H_
