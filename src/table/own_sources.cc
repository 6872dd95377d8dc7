/*
 * Keys each source's position by file identity, so that a copy is matched by the file itself and
 * not by its path.
 */
#include "table/own_sources.h"

OwnSources::OwnSources(const ScratchFile& scratch) {
  const auto records = scratch.records();
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].size == 0)
      continue;
    // A source without an identity is skipped; of two records for one file, the first position
    // stays.
    if (const auto identity = dos::identity_to_read(significant_name(records[i])))
      positions_.try_emplace(*identity, i);
  }
}

std::optional<std::size_t> OwnSources::source_at(std::string_view copy_path) const {
  const auto identity = dos::identity_to_change(copy_path);
  if (!identity)
    return std::nullopt;
  const auto found = positions_.find(*identity);
  if (found == positions_.end())
    return std::nullopt;
  return found->second;
}
