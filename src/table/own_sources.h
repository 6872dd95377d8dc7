#ifndef DSPAN_TABLE_OWN_SOURCES_H_
#define DSPAN_TABLE_OWN_SOURCES_H_

#include <cstddef>
#include <map>
#include <optional>
#include <string_view>

#include "dos/disk/file_identity.h"
#include "table/file_table.h"

/// The gathered sources by the host file each one is read from. A folder of one of the set's
/// disks may be named as a source while another disk is in the drive: that disk's copies are
/// then the sources themselves, and must never be deleted or renamed as outdated.
class OwnSources {
 public:
  /// The sources of the records in `scratch` that are not dropped.
  explicit OwnSources(const ScratchFile& scratch);
  /// The position in the scratch file of the source that is the very file a change of
  /// `copy_path` would act on; nothing when it is none of them.
  std::optional<std::size_t> source_at(std::string_view copy_path) const;

 private:
  std::map<dos::FileIdentity, std::size_t> positions_;
};

#endif  // DSPAN_TABLE_OWN_SOURCES_H_
