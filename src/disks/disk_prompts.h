#ifndef DSPAN_DISKS_DISK_PROMPTS_H_
#define DSPAN_DISKS_DISK_PROMPTS_H_

#include <string>
#include <string_view>

#include "console/window.h"
#include "disks/right_disk.h"

/// The letter the prompts name drive `drive` (1 for A) by.
char prompt_drive_letter(int drive);

/// Asks for disk `disk` of the set in drive `letter`; a numbered drive takes it with no key,
/// made when missing. The index could not number a disk past 999: for one the run ends with an
/// error report instead of asking for it.
void ask_for_set_disk(Window& window, char letter, int disk);

/// The lines above a request that say why the disk in the drive was not taken; `drive_letter`
/// as the destination names it.
std::string refusal_text(const DiskVerdict& verdict, int disk, char drive_letter,
                         std::string_view missing_file);

#endif  // DSPAN_DISKS_DISK_PROMPTS_H_
