/*
 * Finds free names for renamed copies by putting hyphens in front until one is listable and not
 * taken.
 */
#include "table/rename_rule.h"

#include "dos/disk/paths.h"
#include "table/listable.h"

namespace {

constexpr std::size_t max_base_length = 8;
constexpr std::string_view eight_hyphens = "--------";

}  // namespace

std::string next_rename_candidate(std::string_view candidate) {
  std::string next(1, '-');
  next += candidate;
  // The name field splits at the last dot: the cut must keep what it takes for the extension.
  const std::size_t dot = next.rfind('.');
  if (dot == std::string::npos && next.size() > max_base_length)
    next.resize(max_base_length);
  // "-ABCDEFGH.TXT" has its dot at 9, so one character goes: "-ABCDEFG.TXT".
  if (dot != std::string::npos && dot > max_base_length)
    next.erase(max_base_length, dot - max_base_length);
  // This ends the rule: "-------A.TXT" would lead to "--------.TXT", so the result is empty.
  if (next.substr(0, eight_hyphens.size()) == eight_hyphens)
    return {};
  return next;
}

bool is_listable_name(std::string_view name) {
  return !name.empty() && unlistable_reason(name, 1).empty();
}

std::string next_usable_rename(std::string_view previous,
                               const std::function<bool(std::string_view)>& taken) {
  std::string candidate = next_rename_candidate(previous);
  // Each round adds a hyphen, so the loop ends even when `taken` refuses every name.
  while (!candidate.empty() && (!is_listable_name(candidate) || taken(candidate)))
    candidate = next_rename_candidate(candidate);
  return candidate;
}

// Stored in upper case; holds() folds its argument the same way.
void SetNames::add(std::string_view name) {
  names_.insert(dos::upper_cased(name));
}

bool SetNames::holds(std::string_view name) const {
  return names_.contains(dos::upper_cased(name));
}
