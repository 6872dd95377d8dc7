#ifndef DSPAN_FILL_SOURCE_LOOK_H_
#define DSPAN_FILL_SOURCE_LOOK_H_

#include "dos/disk/source_file.h"
#include "table/file_record.h"

/// Whether the source still has the size and minute its record holds.
bool record_matches(const FileRecord& record, const dos::SourceLook& look);

/// Gives the record the source's size and minute; false, with the record unchanged, when the
/// index could not list a file of that size (an emptied source, or one grown past the size
/// field).
bool take_look(FileRecord& record, const dos::SourceLook& look);

#endif  // DSPAN_FILL_SOURCE_LOOK_H_
