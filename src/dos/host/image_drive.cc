#include "dos/host/image_drive.h"

#include "dos/host/disk_interface.h"

namespace dos {

std::shared_ptr<DiskInterface> image_disk(const std::string& image_path) {
  // No disk inside an image is read yet: such a drive is not there.
  static_cast<void>(image_path);
  return nullptr;
}

}  // namespace dos
