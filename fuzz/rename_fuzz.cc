// The rename of an outdated copy: for any old name and any names the set already holds, every
// name offered is one the index lists unchanged, is no name of the set, and is what the hyphen
// rule gives: k hyphens before the old base name, the part before the last dot cut to 8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "table/file_record.h"
#include "table/index_file.h"
#include "table/rename_rule.h"

namespace {

std::string upper(std::string_view name) {
  std::string text(name);
  for (char& c : text) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

/// The k-th name of the hyphen rule for `name`, worked out in one step.
std::string kth_candidate(std::string_view name, std::size_t k) {
  const std::size_t dot = name.rfind('.');
  const std::string_view base = name.substr(0, dot == std::string_view::npos ? name.size() : dot);
  const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot);
  const std::string hyphened = std::string(k, '-') + std::string(base);
  return hyphened.substr(0, 8) + std::string(extension);
}

/// Whether the index's name field gives `name` back as it is.
bool gives_back(std::string_view name) {
  return without_surrounding_blanks(name_field(name)) == name;
}

void check(bool holds) {
  if (!holds)
    std::abort();
}

}  // namespace

// Input: the old name, then one name of the set a line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t first_end = input.find('\n');
  const std::string_view name = input.substr(0, first_end);
  if (name.find('\0') != std::string_view::npos)
    return 0;
  SetNames set_names;
  std::set<std::string> upper_taken;
  for (std::size_t at = first_end; at != std::string_view::npos && at < input.size();) {
    const std::size_t end = input.find('\n', at + 1);
    const std::string_view taken =
        input.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
    set_names.add(taken);
    upper_taken.insert(upper(taken));
    at = end;
  }
  const auto taken = [&set_names](std::string_view candidate) {
    return set_names.holds(candidate);
  };

  std::vector<std::string> expected;
  for (std::size_t k = 1;; ++k) {
    const std::string candidate = kth_candidate(name, k);
    if (candidate.substr(0, 8) == "--------")
      break;
    if (gives_back(candidate) && candidate.find_first_of("\\/:*?") == std::string::npos &&
        !upper_taken.contains(upper(candidate)))
      expected.push_back(candidate);
  }
  check(expected.size() <= 7);

  std::vector<std::string> offered;
  for (std::string candidate = next_usable_rename(name, taken); !candidate.empty();
       candidate = next_usable_rename(candidate, taken)) {
    // The index gives the name back as it is on the disk.
    const FileRecord listed = listed_record(candidate);
    check(is_listable_name(candidate));
    check(gives_back(candidate));
    const std::string line = format_index_line(significant_name(listed), {1992, 1, 1, 0, 0}, 1, 1);
    const auto parsed = parse_index_line(line);
    check(parsed && parsed->name == candidate);
    check(!upper_taken.contains(upper(candidate)));
    offered.push_back(candidate);
    check(offered.size() <= 7);
  }
  check(offered == expected);
  return 0;
}
