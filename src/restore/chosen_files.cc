/*
 * Picks the index lines that match at least one name, and collects the names that match no line.
 */
#include "restore/chosen_files.h"

#include "dos/disk/find.h"

ChosenFiles choose_files(const std::vector<IndexLine>& index, std::span<const std::string> names) {
  ChosenFiles chosen;
  std::vector<bool> matched(names.size(), false);
  for (const IndexLine& file : index) {
    // With no names given, every line is taken.
    bool taken = names.empty();
    // No early exit: with overlapping patterns, a later one that also matches would be reported as
    // unmatched.
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (dos::wildcard_match(names[i], file.name)) {
        matched[i] = true;
        taken = true;
      }
    }
    if (taken)
      chosen.files.push_back(&file);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!matched[i])
      chosen.unmatched.push_back(names[i]);
  }
  return chosen;
}
