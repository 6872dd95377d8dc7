/*
 * Compares a file found on a disk with its index line and tells the set's own files from the
 * listed ones.
 */
#include "companion/listed_check.h"

#include <cstdio>

#include "dos/disk/dates.h"
#include "dos/disk/files.h"

std::string minute_text(const dos::Minute& minute) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", minute.year, minute.month,
                minute.day, minute.hour, minute.minute);
  return text;
}

// Empty when size and minute both agree. Size is compared first, so a file differing in both is
// reported by its size alone.
std::string listed_difference(const IndexLine& listed, const dos::FindRecord& found) {
  if (static_cast<std::int64_t>(found.size) != listed.size) {
    return std::to_string(found.size) + " bytes, the index lists " + std::to_string(listed.size);
  }
  const dos::Minute found_minute = dos::unpack_minute(found.date, found.time);
  if (found_minute != minute_of(listed))
    return "dated " + minute_text(found_minute) + ", the index lists " +
           minute_text(minute_of(listed));
  return {};
}

bool is_set_own_file(std::string_view name) {
  return name == index_file_name || dos::is_unfinished_file_name(name);
}
