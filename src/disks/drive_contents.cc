/*
 * Answers what the destination on the current disk holds by searching its directory anew on each
 * call. Nothing is cached, so an answer holds only until the disk is changed.
 */
#include "disks/drive_contents.h"

#include <optional>

#include "disks/index_on_disk.h"
#include "dos/disk/find.h"

namespace {

bool is_directory_or_label(const dos::FindRecord& found) {
  return (found.attribute & (dos::attribute::directory | dos::attribute::volume_label)) != 0;
}

}  // namespace

std::optional<dos::MediumIdentity> DestinationContents::medium() const {
  return dos::medium_in_drive(drive_);
}

bool DestinationContents::holds(std::string_view name, std::int32_t size) const {
  // A name without wildcards is looked up directly, so this stays cheap on a full disk.
  const std::string path = destination_ + "\\" + std::string(name);
  const std::optional<dos::FindRecord> found = dos::find_entry(path);
  // The found name must equal the wanted one exactly. Sizes are compared in 64 bits, so a large
  // one cannot wrap round into a match.
  return found && !is_directory_or_label(*found) && found->name == name &&
         (names_only_ || static_cast<std::int64_t>(found->size) == size);
}

bool DestinationContents::holds_any_file() const {
  const std::string path = destination_ + "\\*.*";
  dos::FindRecord found;
  for (dos::Status result = dos::find_first(path, found); result.ok();
       result = dos::find_next(found)) {
    // An empty file does not count, so a disk with nothing else passes as empty.
    if (!is_directory_or_label(found) && found.size != 0 && found.name != index_file_name)
      return true;
  }
  return false;
}
