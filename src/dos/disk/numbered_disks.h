#ifndef DSPAN_DOS_DISK_NUMBERED_DISKS_H_
#define DSPAN_DOS_DISK_NUMBERED_DISKS_H_

#include <string>

namespace dos {

/// Whether drive `letter` is numbered: its variable is a pattern such as disks/%d, and the
/// disk in it is the one the pattern names for the number asked for last.
bool is_numbered_drive(char letter);

/// The host path of disk `disk` of numbered drive `letter`.
std::string numbered_disk_path(char letter, int disk);

/// Whether the pattern of drive `letter` names something that is there for disk `disk`.
bool numbered_disk_exists(char letter, int disk);

/// The last disk of 1, 2, 3, ... that numbered drive `letter` has before one that is not
/// there; 0 when disk 1 is not there.
int last_numbered_disk(char letter);

/// What becomes of a disk asked for that is not there.
enum class MissingDisk { made, left_out };

/// Puts disk `disk` in numbered drive `letter`, as a key wait would let its user do: what was
/// written is put on its medium first, and every drive is looked up afresh after. A disk not
/// there is made when `missing` says so (a folder, or an image formatted as the drive's floppy
/// format); one that cannot be made ends the run with an error report.
void insert_numbered_disk(char letter, int disk, MissingDisk missing);

/// Ends the run with an error report naming the first DSPAN_DRIVE_<letter> that holds a `%`
/// but not exactly one number (`%d`, `%3d`, `%03d`), or whose pattern names images while
/// DSPAN_DRIVE_<letter>_SIZE names no floppy format to make them in. Called before the run
/// changes anything.
void check_numbered_drives();

}  // namespace dos

#endif  // DSPAN_DOS_DISK_NUMBERED_DISKS_H_
