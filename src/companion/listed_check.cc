/*
 * Compares a file found on a disk with its index line and words the first difference, size before
 * date and time, for a report.
 */
#include "companion/listed_check.h"

#include <cstdio>

#include "dos/disk/dates.h"
#include "dos/disk/files.h"

std::string minute_text(int year, int month, int day, int hour, int minute) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", year, month, day, hour, minute);
  return text;
}

std::string listed_difference(const IndexLine& listed, const dos::FindRecord& found) {
  // A wrong size returns at once, so a file that also differs in date is reported for its size
  // alone.
  if (static_cast<std::int64_t>(found.size) != listed.size) {
    return std::to_string(found.size) + " bytes, the index lists " + std::to_string(listed.size);
  }
  const dos::DosDate date = dos::unpack_date(found.date);
  const dos::DosTime time = dos::unpack_time(found.time);
  // Seconds are not compared: a file of 09:05:58 matches a listed 09:05.
  if (date.year != listed.year || date.month != listed.month || date.day != listed.day ||
      time.hour != listed.hour || time.minute != listed.minute) {
    return "dated " + minute_text(date.year, date.month, date.day, time.hour, time.minute) +
           ", the index lists " +
           minute_text(listed.year, listed.month, listed.day, listed.hour, listed.minute);
  }
  return {};
}

// The index name must match exactly, case included.
bool is_set_own_file(std::string_view name) {
  return name == index_file_name || dos::is_unfinished_file_name(name);
}
