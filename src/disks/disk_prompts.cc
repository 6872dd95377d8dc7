#include "disks/disk_prompts.h"

#include "console/prompt.h"
#include "console/text_fields.h"
#include "disks/index_on_disk.h"
#include "disks/numbered_requests.h"
#include "dos/program_end.h"

namespace {

std::string line(std::string_view text) {
  return padded(text, window_line_width);
}

}  // namespace

char prompt_drive_letter(int drive) {
  // The drive number is the destination's first character with the case bit cleared, less 64; a
  // digit or sign below the letters gets its bit back, so the prompt names the drive as typed.
  int character = drive + 64;
  if (character >= 0 && character < 0x20)
    character += 0x20;
  return static_cast<char>(character);
}

void ask_for_set_disk(Window& window, char letter, int disk) {
  if (disk > max_set_disk) {
    dos::end_with_error_report("dspan: the set would need disk " + std::to_string(disk) +
                               ", and an index numbers at most 999 disks; no index was written");
  }
  if (dos::is_numbered_drive(letter))
    insert_numbered_disk(window, letter, disk, dos::MissingDisk::made);
  else
    ask_for_disk(window, disk);
}

std::string refusal_text(const DiskVerdict& verdict, int disk, char drive_letter,
                         std::string_view missing_file) {
  switch (verdict.kind) {
    case DiskVerdict::Kind::taken:
      return {};
    case DiskVerdict::Kind::no_disk:
      return line(std::string("Drive ") + drive_letter + ": is not ready");
    case DiskVerdict::Kind::other_disk:
      return line("This is disk " + number_field(verdict.other, 3) + " of the set");
    case DiskVerdict::Kind::not_that_disk:
      return line("This is not disk " + number_field(disk, 3) + " of the set");
    case DiskVerdict::Kind::file_missing:
      return line(std::string(missing_file) + " file not found");
  }
  return {};
}
