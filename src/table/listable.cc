#include "table/listable.h"

#include <algorithm>
#include <cstddef>

#include "dos/disk/paths.h"

namespace {

bool is_refused_in_a_name(char c) {
  return c == '\\' || c == '/' || c == ':' || c == '*' || c == '?';
}

}  // namespace

std::string_view unlistable_reason(std::string_view name, std::uint32_t size) {
  // A separator or a drive would reach outside the destination; a wildcard would make the name
  // a search for others.
  if (std::any_of(name.begin(), name.end(), is_refused_in_a_name))
    return "a name with \\, /, :, * or ?";
  if (!name.empty() && (name.front() == ' ' || name.back() == ' '))
    return "a name with a leading or trailing blank";
  // Free of drives and separators, the name splits at its last dot alone.
  const std::string_view counted = dos::up_to_nul(name);
  const std::size_t base_size = std::min(counted.rfind('.'), counted.size());
  if (base_size > 8)
    return "a base name over 8 characters";
  if (counted.size() - base_size > 4)
    return "an extension over 3 characters";
  if (size == 0)
    return "an empty file";
  if (size >= unlistable_size)
    return "100,000,000 bytes or more";
  return {};
}

bool is_index_name(std::string_view name) {
  constexpr std::string_view index_name = "DSPAN.$$$";
  if (name.size() != index_name.size())
    return false;
  // Only `name` needs folding; the constant is already upper case.
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (dos::upper_case(name[i]) != index_name[i])
      return false;
  }
  return true;
}

std::string_view left_out_reason(std::string_view name, std::uint32_t size) {
  if (is_index_name(name))
    return "the index's own name";
  return unlistable_reason(name, size);
}
