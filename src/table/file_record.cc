#include "table/file_record.h"

#include <algorithm>

FileRecord gathered_record(std::string_view path) {
  FileRecord record{};
  const std::size_t length = std::min(path.size(), max_gathered_path);
  std::copy_n(path.begin(), length, record.name.begin());
  record.name[length] = '\0';
  return record;
}

FileRecord listed_record(std::string_view name) {
  FileRecord record{};
  record.name.fill(' ');
  const std::size_t length = std::min(name.size(), record.name.size());
  std::copy_n(name.begin(), length, record.name.begin());
  return record;
}

std::string_view significant_name(const FileRecord& record) {
  const std::string_view name(record.name.data(), record.name.size());
  const std::size_t nul = name.find('\0');
  if (nul != std::string_view::npos)
    return name.substr(0, nul);
  return without_trailing_blanks(name);
}

std::string_view without_trailing_blanks(std::string_view text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string_view without_surrounding_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  return without_trailing_blanks(text.substr(first));
}

bool same_significant_name(std::string_view a, std::string_view b) {
  if (a.size() > b.size())
    std::swap(a, b);
  // The longer name may only go on with the blanks the shorter one is padded with.
  return b.substr(0, a.size()) == a && b.find_first_not_of(' ', a.size()) == std::string_view::npos;
}
