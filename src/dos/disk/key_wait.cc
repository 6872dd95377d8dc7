#include "dos/disk/key_wait.h"

#include <optional>

#include "dos/host/disk_interface.h"
#include "dos/host/drive_mapping.h"
#include "dos/host/held_directory.h"
#include "dos/host/media.h"
#include "dos/host/written_media.h"
#include "dos/program_end.h"

namespace dos {

void before_key_wait() {
  // Nothing of a disk stays open while it may be taken out.
  let_go_of_held_directory();
  disks().finish_writeback();
  // A disk may be taken out at any prompt: one whose writing may not be on it ends the run.
  if (const std::optional<SyncFailure> failure = sync_written_drives())
    end_with_error_report(named_report(sync_failure_report(*failure)));
}

void after_key_wait() {
  let_go_of_held_directory();
  forget_drive_mapping();
  forget_measured_media();
}

}  // namespace dos
