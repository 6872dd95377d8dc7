/*
 * Handles drives whose configured root is a pattern holding a disk number. The lookups read the
 * drive's settings and parse the pattern again on every call, so no parsed pattern is kept here.
 * Inserting a disk records its number between the same steps that surround a key wait. The check
 * of all drives goes through the letters in order and ends the run at the first unusable setting.
 */
#include "dos/disk/numbered_disks.h"

#include <optional>

#include "dos/disk/key_wait.h"
#include "dos/disk/paths.h"
#include "dos/host/disk_pattern.h"
#include "dos/host/drive_settings.h"
#include "dos/host/fat_format.h"
#include "dos/host/numbered_drives.h"
#include "dos/program_end.h"

namespace dos {

namespace {

/// The most disks a set has, and so the most the search for the last disk looks at.
constexpr int most_disks = 999;

// Text that looks like a pattern but does not parse gives nothing as well, so such a drive counts
// as not numbered here; check_numbered_drives is what reports it.
std::optional<DiskPattern> pattern_of(char letter) {
  const DriveSettings* settings = drive_settings(letter);
  if (settings == nullptr || !settings->root || !looks_like_pattern(*settings->root))
    return std::nullopt;
  return parse_disk_pattern(*settings->root);
}

std::optional<FloppyFormat> floppy_of(char letter) {
  const DriveSettings* settings = drive_settings(letter);
  if (settings == nullptr || !settings->size)
    return std::nullopt;
  return floppy_format_named(*settings->size);
}

std::string drive_variable(char letter) {
  return std::string("DSPAN_DRIVE_") + upper_case(letter);
}

}  // namespace

bool is_numbered_drive(char letter) {
  return pattern_of(letter).has_value();
}

std::string numbered_disk_path(char letter, int disk) {
  const std::optional<DiskPattern> pattern = pattern_of(letter);
  return pattern ? pattern->disk_path(disk) : std::string();
}

bool numbered_disk_exists(char letter, int disk) {
  const std::optional<DiskPattern> pattern = pattern_of(letter);
  return pattern && something_at(pattern->disk_path(disk));
}

int last_numbered_disk(char letter) {
  int last = 0;
  // Disks are probed from 1 upwards until the first gap: with 1, 2 and 4 there, the probe of 3
  // fails and the result is 2.
  while (last < most_disks && numbered_disk_exists(letter, last + 1))
    ++last;
  return last;
}

void insert_numbered_disk(char letter, int disk, MissingDisk missing) {
  const std::optional<DiskPattern> pattern = pattern_of(letter);
  const std::optional<std::size_t> index = drive_index(letter);
  // A drive that is not numbered is left alone, without even the key wait steps.
  if (!pattern || !index)
    return;
  before_key_wait();
  put_numbered_disk(*index, disk);
  if (missing == MissingDisk::made) {
    // A value returned here is the reason for the failure; an empty one means the disk can be
    // used.
    if (const std::optional<std::string> failure =
            make_numbered_disk(*pattern, disk, floppy_of(letter)))
      end_with_error_report(named_report("disk " + std::to_string(disk) + " cannot be made at " +
                                         pattern->disk_path(disk) + ": " + *failure));
  }
  after_key_wait();
}

void check_numbered_drives() {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::optional<std::string>& value = drive_settings(letter)->root;
    if (!value || !looks_like_pattern(*value))
      continue;
    const std::string variable = drive_variable(letter);
    const std::optional<DiskPattern> pattern = parse_disk_pattern(*value);
    // Taken as a folder's name, the value would name no disk, and every request would wait.
    if (!pattern)
      end_with_error_report(
          named_report(variable +
                       " holds a % but is no pattern of disks: it must hold exactly one number, as"
                       " %d, %3d or %03d, and a % of the folder's own name written %%"));
    // Both a missing size and an unknown format name leave floppy_of empty. A pattern of folders
    // needs no size.
    if (pattern->names_images && !floppy_of(letter))
      end_with_error_report(named_report(
          std::string(variable)
              .append("_SIZE must name the floppy format ")
              .append(variable)
              .append(
                  "'s images are made in when missing: fd360, fd720, fd1200, fd1440 or fd2880")));
  }
}

}  // namespace dos
