#ifndef DSPAN_DISKS_NUMBERED_REQUESTS_H_
#define DSPAN_DISKS_NUMBERED_REQUESTS_H_

#include <string_view>

#include "console/window.h"
#include "disks/right_disk.h"
#include "dos/disk/numbered_disks.h"

/// Shows the request for disk `disk` as a prompt would (with "Press <ESCAPE> to end, or" when
/// `with_end_line`) and, with no key, puts that disk in numbered drive `letter`.
void insert_numbered_disk(Window& window, char letter, int disk, dos::MissingDisk missing,
                          bool with_end_line = false);

/// A numbered drive cannot be given another disk for one refused: the pattern names the same
/// one again. Ends the run with an error report saying why disk `disk` was not taken.
[[noreturn]] void end_with_refused_disk(char letter, int disk, const DiskVerdict& verdict,
                                        std::string_view missing_file);

/// Puts the last disk numbered drive `letter` has in it, as the request for the set's last
/// disk; returns its number. With no disk 1 there is no set: the run ends with an error report.
int insert_last_numbered_disk(Window& window, char letter);

/// The disk numbered drive `letter` holds named for a report: "disk 2 (disks/2)".
std::string numbered_disk_named(char letter, int disk);

#endif  // DSPAN_DISKS_NUMBERED_REQUESTS_H_
