#ifndef DSPAN_DOS_DISK_IMAGE_MEDIA_H_
#define DSPAN_DOS_DISK_IMAGE_MEDIA_H_

#include <optional>
#include <string>

#include "dos/disk/media_settings.h"

namespace dos {

/// Whether drive `letter` is a FAT image file or device rather than a folder.
bool is_image_drive(char letter);

/// The medium of drive `letter` when it is an image or device, as its own boot sector lays it
/// out; nothing when it is no image or is not ready.
std::optional<MediumFormat> image_medium(char letter);

/// Why drive `letter`, an image or device, is not ready ("not a FAT12 or FAT16 filesystem");
/// empty when it is ready or is no image.
std::string why_image_not_ready(char letter);

/// Ends the run with an error report naming DSPAN_DRIVE_<letter>_SIZE when it declares a medium
/// other than the image in drive `letter` is: the image's own layout is what is written.
void check_image_agrees_with_size(char letter);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_IMAGE_MEDIA_H_
