/*
 * Describes drives backed by a FAT image from the geometry their FatDisk reports, and checks it
 * against the size declared for the same drive. Each function looks the image up afresh, so
 * nothing is kept here between calls. format_of puts the geometry into the MediumFormat that
 * declared sizes also use, which makes the two comparable.
 */
#include "dos/disk/image_media.h"

#include <memory>

#include "dos/disk/paths.h"
#include "dos/host/drive_mapping.h"
#include "dos/host/drive_settings.h"
#include "dos/host/fat_disk.h"
#include "dos/program_end.h"

namespace dos {

namespace {

// Capacity counts the data clusters alone: 354 clusters of 1024 bytes give 362496. The count is
// widened first so the product is computed in 64 bits.
MediumFormat format_of(const FatGeometry& geometry) {
  return MediumFormat{std::uint64_t{geometry.cluster_count} * geometry.cluster_bytes(),
                      geometry.cluster_bytes(), geometry.root_entries, true};
}

/// Whether `declared` is the medium laid out as `geometry`: a floppy format is its layout; a
/// size alone is what its files may take or the whole filesystem's size.
bool agrees(const MediumFormat& declared, const FatGeometry& geometry) {
  const MediumFormat image = format_of(geometry);
  // parse_medium sets this flag for floppy names only, so it tells a named format from a plain
  // size.
  if (declared.directories_take_room)
    return declared.capacity == image.capacity && declared.cluster == image.cluster &&
           declared.root_entries == image.root_entries;
  // For an image laid out as fd1440, a plain size may be the 1457664 data bytes or the whole 2880
  // * 512 = 1474560.
  const std::uint64_t whole = std::uint64_t{geometry.total_sectors} * geometry.bytes_per_sector;
  return declared.capacity == image.capacity || declared.capacity == whole;
}

}  // namespace

bool is_image_drive(char letter) {
  return image_in_drive(letter) != nullptr;
}

std::optional<MediumFormat> image_medium(char letter) {
  const std::shared_ptr<FatDisk> image = image_in_drive(letter);
  // A drive can hold an image that yields no geometry, so both are tested before use.
  const std::optional<FatGeometry> geometry = image ? image->geometry() : std::nullopt;
  if (!geometry)
    return std::nullopt;
  return format_of(*geometry);
}

std::string why_image_not_ready(char letter) {
  const std::shared_ptr<FatDisk> image = image_in_drive(letter);
  return image ? image->why_not_ready() : std::string();
}

void check_image_agrees_with_size(char letter) {
  const std::optional<MediumFormat> declared = simulated_medium(letter);
  const std::shared_ptr<FatDisk> image = declared ? image_in_drive(letter) : nullptr;
  const std::optional<FatGeometry> geometry = image ? image->geometry() : std::nullopt;
  if (!geometry || agrees(*declared, *geometry))
    return;
  const MediumFormat held = format_of(*geometry);
  const std::string variable = std::string("DSPAN_DRIVE_") + upper_case(letter) + "_SIZE";
  // A declared medium comes only from a settings record with a size, so the pointer is not null
  // here.
  end_with_error_report(named_report(
      variable + " is " + drive_settings(letter)->size.value_or("") + ", but " + image->image() +
      " holds a FAT filesystem of " + std::to_string(held.capacity) + " bytes in clusters of " +
      std::to_string(held.cluster) + " with " + std::to_string(held.root_entries) +
      " root entries: leave " + variable + " unset for an image, or name its format"));
}

}  // namespace dos
