#ifndef DSPAN_LOGMODE_LOG_ENTRY_H_
#define DSPAN_LOGMODE_LOG_ENTRY_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/disk/find.h"
#include "table/index_file.h"

/// The highest disk number the index's 3-column disk field can hold.
inline constexpr int max_listed_disk = max_set_disk;

/// What log mode does with one directory entry.
struct LogEntry {
  enum class Kind {
    skipped,   ///< a directory, a volume label or the set's index
    listed,    ///< a line for the index and one for the window
    left_out,  ///< a file the index cannot list
  };
  Kind kind = Kind::skipped;
  std::string index_line;   ///< listed: the 43 characters of its index line
  std::string window_text;  ///< listed: its listing line
  std::string reason;       ///< left out: why, in the words of the window message
  std::string report;       ///< left out: the line for standard error
};

/// The entry `found` of a search on disk `disk`, as log mode treats it.
LogEntry log_entry(const dos::FindRecord& found, int disk);

#endif  // DSPAN_LOGMODE_LOG_ENTRY_H_
