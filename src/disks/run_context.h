#ifndef DSPAN_DISKS_RUN_CONTEXT_H_
#define DSPAN_DISKS_RUN_CONTEXT_H_

#include <memory>
#include <string>

#include "console/window.h"
#include "disks/disk_requests.h"

/// What every room of a run works with: where the set goes, the window it talks through and
/// the set's disks. One per process, owned by main and handed down by reference; a test builds
/// its own.
struct RunContext {
  std::string destination;  ///< the set's directory exactly as typed
  int drive = 0;            ///< its drive, 1 for A
  Window window;
  /// How the set's disks are asked for and what the run knows of them; given once the
  /// destination is known, before the first disk is asked for. They hold on to `window`: the
  /// context stays where it is from then on.
  std::unique_ptr<DiskRequests> disk_requests;

  RunContext() = default;
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  DiskRequests& disks() const { return *disk_requests; }
};

#endif  // DSPAN_DISKS_RUN_CONTEXT_H_
