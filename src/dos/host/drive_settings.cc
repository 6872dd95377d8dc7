/*
 * Reads each drive's two environment variables at first use and keeps them in a slot per letter
 * until they are forgotten, so that callers between two forgets see the same values.
 */
#include "dos/host/drive_settings.h"

#include <array>
#include <cstdlib>

#include "dos/disk/paths.h"

namespace dos {

namespace {

struct ReadSettings {
  bool read = false;
  DriveSettings settings;
};

/// Every drive's settings, read once between two key waits.
std::array<ReadSettings, 26> settings_read;

std::optional<std::string> variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

}  // namespace

const DriveSettings* drive_settings(char letter) {
  const std::optional<std::size_t> index = drive_index(letter);
  if (!index)
    return nullptr;
  ReadSettings& slot = settings_read[*index];
  if (!slot.read) {
    const std::string name = std::string("DSPAN_DRIVE_") + static_cast<char>('A' + *index);
    slot = ReadSettings{true, DriveSettings{variable(name), variable(name + "_SIZE")}};
  }
  return &slot.settings;
}

void forget_drive_settings() {
  // The old values stay in place until the next lookup overwrites them, so pointers already handed
  // out still point at a slot.
  for (ReadSettings& slot : settings_read)
    slot.read = false;
}

}  // namespace dos
