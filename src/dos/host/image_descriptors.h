#ifndef DSPAN_DOS_HOST_IMAGE_DESCRIPTORS_H_
#define DSPAN_DOS_HOST_IMAGE_DESCRIPTORS_H_

namespace dos {

/// The descriptors one image disk hands out for the files it has open. They lie at 2^30 and
/// above, where no host descriptor ever is (Linux caps a process's descriptors below 2^30), and
/// each image disk has a range of 2^20 of its own, so a descriptor tells both that it is an
/// image's and whose it is.
struct ImageDescriptors {
  static constexpr int first_of_all = 1 << 30;
  static constexpr int per_disk = 1 << 20;

  int first = first_of_all;

  /// A range that no other image disk made in this process holds (they come round again only
  /// after 1023 disks).
  static ImageDescriptors next_range();

  bool holds(int fd) const { return fd >= first && fd - first < per_disk; }
  /// Whether `fd` is a descriptor of some image disk, not of the host.
  static bool of_an_image(int fd) { return fd >= first_of_all; }
};

}  // namespace dos

#endif  // DSPAN_DOS_HOST_IMAGE_DESCRIPTORS_H_
