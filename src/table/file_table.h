#ifndef DSPAN_TABLE_FILE_TABLE_H_
#define DSPAN_TABLE_FILE_TABLE_H_

#include <cstddef>
#include <span>
#include <vector>

#include "table/file_record.h"

/// The most records a 16-bit signed record count can count.
inline constexpr std::size_t max_records = 32767;

/// The records of a session in the order they were gathered; kept in memory.
class ScratchFile {
 public:
  /// Appends and counts `record`; a record past the 32,767th ends the run with an error report.
  void append(const FileRecord& record);
  std::size_t count() const { return records_.size(); }
  /// The records appended so far, in order.
  std::span<const FileRecord> records() const { return records_; }
  /// The same records, for a later decision to drop one (size 0) before the table is made.
  std::span<FileRecord> records() { return records_; }

 private:
  friend std::vector<FileRecord> create_table_from_scratch(ScratchFile& scratch);
  std::vector<FileRecord> records_;
};

/// The file table: records numbered from 1 as the run counts them, held 0-based here.
using FileTable = std::vector<FileRecord>;

/// The table for the scratch file's records, in order; the scratch file is emptied. No record,
/// or no memory for them, ends the run with an error report.
FileTable create_table_from_scratch(ScratchFile& scratch);

/// A table of `count` blank records; 0, or no memory, ends the run with an error report.
FileTable create_table(std::size_t count);

#endif  // DSPAN_TABLE_FILE_TABLE_H_
