/*
 * Feeds the entries of an index, from table records or parsed lines, into a SetDisks one by one.
 */
#include "table/listed_disks.h"

#include <string_view>

#include "table/file_record.h"

SetDisks listed_disks(const FileTable& entries) {
  SetDisks listed;
  for (const FileRecord& entry : entries) {
    const std::string_view name =
        without_surrounding_blanks(std::string_view(entry.name.data(), entry.name.size()));
    // The disk goes in with its sign: after match_old_set it could be negative or 0.
    listed.note_file(entry.disk, name, {entry.size, 0, 0});
  }
  return listed;
}

SetDisks listed_disks(const std::vector<IndexLine>& lines) {
  SetDisks listed;
  for (const IndexLine& line : lines)
    listed.note_file(line.disk, line.name, {line.size, 0, 0});
  return listed;
}
