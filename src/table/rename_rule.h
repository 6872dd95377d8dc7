#ifndef DSPAN_TABLE_RENAME_RULE_H_
#define DSPAN_TABLE_RENAME_RULE_H_

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

/// The name a failed rename tries next, or the first from the old name: one more hyphen in
/// front, the part before the last dot cut to 8 characters. Empty when the next one would start
/// with eight hyphens.
std::string next_rename_candidate(std::string_view candidate);

/// Whether the index's name field gives `name` back unchanged, so that a copy renamed to it can
/// be listed under the name it has on its disk.
bool is_listable_name(std::string_view name);

/// The next name of the hyphen rule after `previous` that the index can list and `taken` does
/// not hold; empty when the rule runs out.
std::string next_usable_rename(std::string_view previous,
                               const std::function<bool(std::string_view)>& taken);

/// The names the files of a set go by, compared as DOS compares names: letter case ignored.
class SetNames {
 public:
  void add(std::string_view name);
  bool holds(std::string_view name) const;

 private:
  std::unordered_set<std::string> names_;
};

#endif  // DSPAN_TABLE_RENAME_RULE_H_
