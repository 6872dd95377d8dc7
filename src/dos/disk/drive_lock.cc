#include "dos/disk/drive_lock.h"

#include <optional>

#include "dos/host/disk_pattern.h"
#include "dos/host/drive_claim.h"
#include "dos/host/drive_settings.h"

namespace dos {

DriveClaim claim_drive(char letter) {
  const DriveSettings* settings = drive_settings(letter);
  if (settings == nullptr || !settings->root || settings->root->empty())
    return {};
  // A numbered drive stands for its pattern, whichever disk it holds.
  const std::optional<DiskPattern> pattern = parse_disk_pattern(*settings->root);
  const std::string name = drive_lock_name(pattern ? pattern->normalised() : *settings->root);
  if (drive_claim_held(name))
    return {};
  return claim_drive_by_name(name);
}

}  // namespace dos
