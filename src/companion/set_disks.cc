/*
 * Decides at each request whether the disk put in is the one the index means. The constructor
 * fills `known_` with the names listed for each disk and, where it can, the medium now in the
 * drive. ask_for then prompts, notes the disk and judges it until one is taken, whose medium joins
 * `known_` for later verdicts. The roots gathered on the way are what seen_disk_holds searches.
 */
#include "companion/set_disks.h"

#include <algorithm>
#include <optional>

#include "companion/reports.h"
#include "console/prompt.h"
#include "dos/disk/drives.h"
#include "dos/disk/find.h"
#include "fill/checked_requests.h"

namespace {

char drive_letter(std::string_view set) {
  return set.empty() ? 'A' : set.front();
}

/// Drive 1 is A, whatever the case of the letter.
int drive_number(std::string_view set) {
  const auto letter = static_cast<unsigned char>(set.empty() ? 'A' : set.front());
  // Clearing bit 0x20 makes an ASCII letter upper case: 'b' is 0x62, becomes 0x42 (66), and 66 -
  // 64 gives drive 2.
  return (letter & ~0x20) - 64;
}

}  // namespace

// The map points into `files`, so that vector must outlive it and must not be reallocated
// meanwhile.
FilesByDisk files_by_disk(const std::vector<IndexLine>& files) {
  FilesByDisk disks;
  for (const IndexLine& file : files)
    disks[file.disk].push_back(&file);
  return disks;
}

bool ListedNames::holds(std::string_view name, std::int32_t /*size*/) const {
  const std::string path = set_path(set_, name);
  const std::optional<dos::FindRecord> found = dos::find_entry(path);
  constexpr std::uint8_t not_files = dos::attribute::directory | dos::attribute::volume_label;
  // A directory or volume label of that name does not count, and the name found must equal the
  // listed one character for character.
  return found && (found->attribute & not_files) == 0 && found->name == name;
}

SetDiskRequests::SetDiskRequests(std::string_view set, Window& window,
                                 const std::vector<IndexLine>& files, int last_disk)
    : set_(set), window_(window), drive_(std::string(set), drive_number(set)) {
  // Runs before the first request, while the disk the index came from is still in the drive.
  note_disk_seen();
  for (const IndexLine& file : files)
    known_.note_file(file.disk, file.name, {file.size, 0, 0});
  // The disk the index was read from is the last disk when it holds any of the files listed
  // there, so that it is known again when it is put in under another number.
  const std::optional<dos::MediumIdentity> medium = drive_.medium();
  const KnownDisk* const last = known_.find(last_disk);
  if (medium && last != nullptr &&
      std::any_of(last->files.begin(), last->files.end(),
                  [&](const auto& file) { return drive_.holds(file.first, file.second.size); }))
    known_.note_medium(last_disk, *medium);
}

void SetDiskRequests::ask_for(int disk) {
  ask_for_disk(window_, disk);
  for (;;) {
    // Noted before the verdict, so that a refused disk counts as seen too.
    note_disk_seen();
    const DiskVerdict verdict = judge_disk(known_, disk, drive_);
    if (verdict.kind == DiskVerdict::Kind::taken) {
      known_.note_medium(disk, *drive_.medium());
      return;
    }
    ask_for_disk(window_, disk, refusal_text(verdict, disk, drive_letter(set_), ""));
  }
}

bool SetDiskRequests::seen_disk_holds(std::string_view path) const {
  return std::any_of(seen_roots_.begin(), seen_roots_.end(),
                     [path](const std::string& root) { return dos::lies_under(path, root); });
}

void SetDiskRequests::note_disk_seen() {
  const std::optional<std::string> root = dos::real_drive_root(drive_letter(set_));
  // Each root is kept once, however often its disk comes back; a drive without a resolved root
  // adds nothing.
  if (root && std::find(seen_roots_.begin(), seen_roots_.end(), *root) == seen_roots_.end())
    seen_roots_.push_back(*root);
}
