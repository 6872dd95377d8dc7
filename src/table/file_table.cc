/*
 * Collects records in a growing scratch list, then turns them into the file table. Both ways of
 * making a table refuse an empty one and end the run on failure, so callers receive at least one
 * record.
 */
#include "table/file_table.h"

#include <new>
#include <utility>

#include "dos/program_end.h"

void ScratchFile::append(const FileRecord& record) {
  // The record count is 16-bit signed: one record more would turn it negative.
  if (records_.size() >= max_records)
    dos::end_with_error_report(dos::named_report("more than 32767 files for one disk set"));
  try {
    records_.push_back(record);
  } catch (const std::bad_alloc&) {
    dos::end_with_error_report(dos::named_report("not enough memory for the scratch file"));
  }
}

FileTable create_table_from_scratch(ScratchFile& scratch) {
  if (scratch.records_.empty())
    dos::end_with_error_report(dos::named_report("no files for the file table"));
  // The move hands over the storage without copying records. A moved-from vector's content is
  // unspecified, so clear() is what makes count() 0 again.
  FileTable table = std::move(scratch.records_);
  scratch.records_.clear();
  return table;
}

FileTable create_table(std::size_t count) {
  if (count == 0)
    dos::end_with_error_report(dos::named_report("no files for the file table"));
  // Checked before allocating, so an oversized count is reported as such.
  if (count > max_records)
    dos::end_with_error_report(dos::named_report("more than 32767 files for one file table"));
  try {
    return FileTable(count, listed_record(""));
  } catch (const std::bad_alloc&) {
    dos::end_with_error_report(dos::named_report("not enough memory for the file table"));
  }
}
