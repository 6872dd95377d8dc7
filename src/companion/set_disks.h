#ifndef DSPAN_COMPANION_SET_DISKS_H_
#define DSPAN_COMPANION_SET_DISKS_H_

#include <map>
#include <string_view>
#include <vector>

#include "console/window.h"
#include "table/index_file.h"

/// The index's files disk by disk, each disk's in the order of the lines.
using FilesByDisk = std::map<int, std::vector<const IndexLine*>>;

/// `files` grouped by the disk the index puts them on.
FilesByDisk files_by_disk(const std::vector<IndexLine>& files);

/// Whether the disk in the drive can be the disk that holds `listed` in `set`: it holds at least
/// one of them, by name. A disk the index lists nothing on could be any disk.
bool may_be_listed_disk(std::string_view set, const std::vector<const IndexLine*>& listed);

/// Asks for disk `disk` of `set` until the disk in the drive may be the one that holds `listed`;
/// another disk is named as such in the window and the request is made again. Escape ends the
/// run as its user asked.
void ask_for_set_disk(Window& window, std::string_view set, int disk,
                      const std::vector<const IndexLine*>& listed);

#endif  // DSPAN_COMPANION_SET_DISKS_H_
