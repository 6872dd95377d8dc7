#ifndef DSPAN_FILL_DESTINATION_DIRECTORY_H_
#define DSPAN_FILL_DESTINATION_DIRECTORY_H_

#include "disks/run_context.h"

/// Makes the destination's directory, with every missing one above it, on the disk in the
/// drive, before the first copy or the index goes there. Where that disk cannot take it the
/// window says why and the user is asked for another disk, as when the drive is not ready,
/// until it is made; Escape ends the run. A destination that is the drive's root needs nothing.
/// Another disk put in is judged as disk `disk` before the directory is tried on it.
void make_destination_directory(RunContext& run, int disk);

#endif  // DSPAN_FILL_DESTINATION_DIRECTORY_H_
