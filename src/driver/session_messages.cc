/*
 * Builds the session's window texts as single strings, padding every line but the last to the
 * window's width, so the text breaks into lines without line-end characters.
 */
#include "driver/session_messages.h"

#include "console/text_fields.h"
#include "console/window.h"

namespace {}  // namespace

std::string update_request_message() {
  return padded("UPDATE mode selected", window_line_width) +
         padded(" Please insert last disk of old set.", window_line_width) +
         padded(" IE: The disk that contains the", window_line_width) + " DSPAN.$$$ file.";
}

// The first two lines count this session's copies, the last two what the index lists, so the
// figures can differ after an update.
std::string closing_summary(const MoveCounters& moved, const IndexTotals& totals, int disks) {
  return padded(number_field(moved.files, 10) + " Files moved this session.", window_line_width) +
         padded(number_field(moved.bytes, 10) + " bytes.", window_line_width) +
         padded(number_field(totals.files, 10) + " Total files using", window_line_width) +
         number_field(totals.bytes, 10) + " bytes on " + number_field(disks, 3) + " disks.";
}
