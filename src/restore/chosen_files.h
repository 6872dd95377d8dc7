#ifndef DSPAN_RESTORE_CHOSEN_FILES_H_
#define DSPAN_RESTORE_CHOSEN_FILES_H_

#include <span>
#include <string>
#include <vector>

#include "table/index_file.h"

/// The files of the set a restore takes, and the names given that took none.
struct ChosenFiles {
  std::vector<const IndexLine*> files;  ///< in the order of the index, so disk by disk
  std::vector<std::string> unmatched;   ///< names that match no file of the set
};

/// The files of `index` whose names match one of the DOS wildcard `names` as a search matches
/// them (letter case ignored); every file when there is no name.
ChosenFiles choose_files(const std::vector<IndexLine>& index, std::span<const std::string> names);

#endif  // DSPAN_RESTORE_CHOSEN_FILES_H_
