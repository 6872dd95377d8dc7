/*
 * Narrows a view of a path step by step down to its last component.
 */
#include "table/bare_name.h"

#include <algorithm>
#include <cstddef>

#include "dos/disk/paths.h"

std::string_view bare_name(std::string_view path) {
  path = dos::up_to_nul(path);
  if (path.size() >= 2 && path[1] == ':')
    path.remove_prefix(2);
  // Without a separator this is rend(), so the offset below is 0 and nothing more is cut.
  const auto after_separator = std::find_if(path.rbegin(), path.rend(), dos::is_separator);
  return path.substr(static_cast<std::size_t>(path.rend() - after_separator));
}
