/*
 * Makes a new FatDisk at each call, even for the same path.
 */
#include "dos/host/image_drive.h"

#include "dos/host/fat_disk.h"

namespace dos {

std::shared_ptr<FatDisk> image_disk(const std::string& image_path) {
  return std::make_shared<FatDisk>(image_path);
}

}  // namespace dos
