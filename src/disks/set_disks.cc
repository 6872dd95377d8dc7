#include "disks/set_disks.h"

#include <utility>

void SetDisks::note_file(int disk, std::string_view name, KnownFile file) {
  KnownFiles& files = disks_[disk].files;
  // A copy made over a file of the same name replaces it. Files of one size are copied in the
  // order they were found, by name: each new one mostly goes last.
  // The name goes straight into its node; one already there keeps its node.
  files.emplace_hint(files.end(), name, file)->second = file;
}

void SetDisks::note_removed(int disk, std::string_view name) {
  const auto known = disks_.find(disk);
  if (known == disks_.end())
    return;
  const auto file = known->second.files.find(name);
  if (file != known->second.files.end())
    known->second.files.erase(file);
}

void SetDisks::note_renamed(int disk, std::string_view from, std::string_view to) {
  const auto known = disks_.find(disk);
  if (known == disks_.end())
    return;
  KnownFiles& files = known->second.files;
  const auto file = files.find(from);
  if (file == files.end())
    return;
  const KnownFile renamed = file->second;
  files.erase(file);
  files.insert_or_assign(std::string(to), renamed);
}

void SetDisks::note_medium(int disk, const dos::MediumIdentity& medium) {
  disks_[disk].medium = medium;
}

const KnownDisk* SetDisks::find(int disk) const {
  const auto known = disks_.find(disk);
  return known == disks_.end() ? nullptr : &known->second;
}
