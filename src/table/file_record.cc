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
  const std::size_t last = name.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1);
}

bool same_significant_name(std::string_view a, std::string_view b) {
  if (a.size() > b.size())
    std::swap(a, b);
  // The longer name may only go on with the blanks the shorter one is padded with.
  return b.substr(0, a.size()) == a && b.find_first_not_of(' ', a.size()) == std::string_view::npos;
}
