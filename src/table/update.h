#ifndef DSPAN_TABLE_UPDATE_H_
#define DSPAN_TABLE_UPDATE_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "disks/run_context.h"
#include "table/file_table.h"
#include "table/rename_rule.h"

/// The old entries by significant name, letter case ignored as DOS ignores it, so that a whole
/// gathering is matched in n log n time within one pointer an entry.
class OldSetNames {
 public:
  explicit OldSetNames(FileTable& entries);
  /// Every entry whose significant name is `bare_name`, blank-padded, in any case; in the
  /// order of the index.
  std::span<FileRecord* const> named(std::string_view bare_name) const;

 private:
  std::vector<FileRecord*> by_name_;  ///< ordered by name; within a name, in the index's order
};

/// Matches gathered `record` (bare name `bare_name`) against every old entry of that name: a
/// newer file, or one of the same minute and another size, outdates the entry's copy. A file
/// newer than all of them is copied; otherwise it takes over the first copy it is not newer
/// than, listed as that copy is (its date, time and size, and the name its disk gives it).
void match_old_set(FileRecord& record, std::string_view bare_name, OldSetNames& old_set);
void match_old_set(FileRecord& record, std::string_view bare_name, FileTable& old_entries);

/// Ends the run with an error report, before anything on a disk changes, when the gathered files
/// in `scratch` and the old entries that may stay (kept, or outdated and then renamed) would be
/// more records than one table holds.
void check_update_fits_table(const FileTable& old_entries, const ScratchFile& scratch);

/// Deletes or renames, at the user's choice, every outdated copy, each disk asked for through
/// the run's disks and told what changed there; appends the entries that stay to `scratch`; returns
/// the freed-disk list, ended by `resume_disk`. Releases `old_entries`. A renamed copy takes a
/// name no other file of the set has: `scratch` holds the gathered files. A copy that is the
/// very file one of those reads is left as it is, and its source, when still to be copied, is
/// dropped from `scratch` and named as left out.
std::vector<int> update_old_set(FileTable& old_entries, RunContext& run, int resume_disk,
                                ScratchFile& scratch);

#endif  // DSPAN_TABLE_UPDATE_H_
