#ifndef DSPAN_DOS_DISK_MEDIA_H_
#define DSPAN_DOS_DISK_MEDIA_H_

namespace dos {

/// Called after every key wait: a medium may have been swapped, so what was measured of the
/// drives is measured again at the next query.
void forget_measured_media();

}  // namespace dos

#endif  // DSPAN_DOS_DISK_MEDIA_H_
