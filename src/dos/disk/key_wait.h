#ifndef DSPAN_DOS_DISK_KEY_WAIT_H_
#define DSPAN_DOS_DISK_KEY_WAIT_H_

namespace dos {

/// Called right before the program waits for a key, the one moment a disk may be taken out:
/// puts everything written since the last key wait on its medium, and ends the run with an
/// error report when that fails.
void before_key_wait();

/// Called when the key has come: a disk may have been swapped, so the platform forgets what it
/// kept of the drives until then (their settings and mapping, what was measured of each
/// simulated medium, the entry a search reported last). Each is looked up again at its next
/// use and kept until the next key wait. A test that changes a drive's variables calls it too.
void after_key_wait();

}  // namespace dos

#endif  // DSPAN_DOS_DISK_KEY_WAIT_H_
