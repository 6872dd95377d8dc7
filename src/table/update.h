#ifndef DSPAN_TABLE_UPDATE_H_
#define DSPAN_TABLE_UPDATE_H_

#include <string_view>
#include <vector>

#include "console/window.h"
#include "table/file_table.h"

/// Matches gathered `record` (bare name `bare_name`) against the old entries: a newer file
/// outdates the entry's copy and is copied; one not newer takes over the entry's disk.
void match_old_set(FileRecord& record, std::string_view bare_name, FileTable& old_entries);

/// Deletes or renames, at the user's choice, every outdated copy; appends the entries that stay
/// to `scratch`; returns the freed-disk list, ended by `resume_disk`. Releases `old_entries`.
std::vector<int> update_old_set(FileTable& old_entries, std::string_view destination,
                                int resume_disk, ScratchFile& scratch, Window& window);

/// The name a failed rename tries next, or the first from the old name; empty when the next one
/// would start with eight hyphens.
std::string next_rename_candidate(std::string_view candidate);

#endif  // DSPAN_TABLE_UPDATE_H_
