#include "disks/right_disk.h"

#include <algorithm>

namespace {

bool holds_every(const DriveContents& drive, const KnownFiles& files) {
  return std::all_of(files.begin(), files.end(), [&drive](const auto& file) {
    return drive.holds(file.first, file.second.size);
  });
}

bool holds_none(const DriveContents& drive, const KnownFiles& files) {
  return std::none_of(files.begin(), files.end(), [&drive](const auto& file) {
    return drive.holds(file.first, file.second.size);
  });
}

/// The disk other than `wanted` that the medium in the drive is, as far as the run can tell.
int other_disk_in_drive(const SetDisks& known, int wanted, const dos::MediumIdentity& medium,
                        const DriveContents& drive) {
  // Looked at once: a drive left in for many requests has many empty disks of its identity.
  std::optional<bool> empty;
  for (const auto& [number, disk] : known.disks()) {
    if (number == wanted || !disk.medium || !same_medium(*disk.medium, medium))
      continue;
    // Two media can share an identity; only the same contents make it the same disk. One left
    // empty is known by its medium alone, while it holds nothing.
    if (disk.files.empty()) {
      if (!empty)
        empty = !drive.holds_any_file();
      if (*empty)
        return number;
    } else if (holds_every(drive, disk.files)) {
      return number;
    }
  }
  return 0;
}

}  // namespace

bool same_medium(const dos::MediumIdentity& a, const dos::MediumIdentity& b) {
  if (a.volume_serial && b.volume_serial)
    return *a.volume_serial == *b.volume_serial;
  return a == b;
}

DiskVerdict judge_disk(const SetDisks& known, int wanted, const DriveContents& drive,
                       const RequiredFile* required) {
  const std::optional<dos::MediumIdentity> medium = drive.medium();
  if (!medium)
    return {DiskVerdict::Kind::no_disk, 0};
  if (const int other = other_disk_in_drive(known, wanted, *medium, drive); other != 0)
    return {DiskVerdict::Kind::other_disk, other};
  const KnownDisk* const disk = known.find(wanted);
  // A disk whose files were lost or deleted by hand is still that disk: one file is enough.
  if (disk != nullptr && !disk->files.empty() && holds_none(drive, disk->files) &&
      drive.holds_any_file())
    return {DiskVerdict::Kind::not_that_disk, 0};
  if (required != nullptr && !drive.holds(required->name, required->size))
    return {DiskVerdict::Kind::file_missing, 0};
  return {};
}

int disk_listed_already(const SetDisks& listed, const std::optional<dos::MediumIdentity>& medium,
                        const KnownFiles& listing) {
  if (!medium)
    return 0;
  for (const auto& [number, disk] : listed.disks()) {
    if (disk.medium && same_medium(*disk.medium, *medium) && disk.files == listing)
      return number;
  }
  return 0;
}
