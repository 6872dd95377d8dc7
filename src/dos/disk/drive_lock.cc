#include "dos/disk/drive_lock.h"

#include "dos/host/drive_claim.h"
#include "dos/host/drive_settings.h"

namespace dos {

DriveClaim claim_drive(char letter) {
  const DriveSettings* settings = drive_settings(letter);
  if (settings == nullptr || !settings->root || settings->root->empty())
    return {};
  const std::string name = drive_lock_name(*settings->root);
  if (drive_claim_held(name))
    return {};
  return claim_drive_by_name(name);
}

}  // namespace dos
