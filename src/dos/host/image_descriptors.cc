/*
 * Deals out descriptor ranges in turn from one counter shared by the whole process.
 */
#include "dos/host/image_descriptors.h"

namespace dos {

ImageDescriptors ImageDescriptors::next_range() {
  static int made = 0;
  // Rounds down to 1023, so the last range still fits in an int.
  constexpr int ranges = (0x7FFFFFFF - first_of_all) / per_disk;
  const int nth = made++ % ranges;
  return ImageDescriptors{first_of_all + nth * per_disk};
}

}  // namespace dos
