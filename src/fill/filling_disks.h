#ifndef DSPAN_FILL_FILLING_DISKS_H_
#define DSPAN_FILL_FILLING_DISKS_H_

#include <cstdint>

#include "fill/copy.h"
#include "table/file_record.h"

/// The disks the filling loop fills: those of the drive, put in one after the other, or empty
/// ones kept in figures for a plan of the set.
class FillingDisks {
 public:
  virtual ~FillingDisks() = default;

  /// Bytes free on disk `disk`, the one in the drive.
  virtual std::uint32_t free_space(int disk) = 0;
  /// Has disk `disk` put in the drive.
  virtual void insert(int disk) = 0;
  /// Readies disk `disk` for its first copy: the destination's directory made, an earlier
  /// index gone.
  virtual void prepare(int disk) = 0;
  /// Copies `record` onto disk `disk`; a source found changed gives the record what it is now.
  virtual CopyOutcome copy(FileRecord& record, int disk) = 0;
};

#endif  // DSPAN_FILL_FILLING_DISKS_H_
