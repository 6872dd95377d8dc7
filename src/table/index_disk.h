#ifndef DSPAN_TABLE_INDEX_DISK_H_
#define DSPAN_TABLE_INDEX_DISK_H_

#include <cstdint>
#include <string>

#include "console/window.h"

/// Waits, disk after disk, until the one in the drive holds the index file at `path`; returns
/// its size. Escape at any of the prompts ends the run as the user's stop.
std::uint32_t wait_for_index_disk(Window& window, const std::string& path);

#endif  // DSPAN_TABLE_INDEX_DISK_H_
