#include "table/file_record.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

namespace {

/// Gathered paths too long for the name field, whole, for the length of the run. A deque, so
/// that what significant_name gave out stays where it is while more paths come.
std::deque<std::string>& long_paths() {
  static std::deque<std::string> paths;
  return paths;
}

// A long path's record: a NUL first, so its name field reads as no path at all, then the
// path's number in the store, from 1. A blank record's zeros name none.
constexpr std::size_t long_path_number_at = 1;

std::uint32_t long_path_number(const FileRecord& record) {
  std::uint32_t number = 0;
  std::memcpy(&number, record.name.data() + long_path_number_at, sizeof number);
  return number;
}

}  // namespace

FileRecord gathered_record(std::string_view path) {
  FileRecord record{};
  if (path.size() <= max_field_path) {
    std::copy_n(path.begin(), path.size(), record.name.begin());
    record.name[path.size()] = '\0';
    return record;
  }
  long_paths().emplace_back(path);
  const auto number = static_cast<std::uint32_t>(long_paths().size());
  record.name[0] = '\0';
  std::memcpy(record.name.data() + long_path_number_at, &number, sizeof number);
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
  if (nul == 0) {
    const std::uint32_t number = long_path_number(record);
    if (number == 0 || number > long_paths().size())
      return {};
    return long_paths()[number - 1];
  }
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

dos::Minute minute_of(const FileRecord& record) {
  return {record.year, record.month, record.day, record.hour, record.minute};
}

void set_minute(FileRecord& record, const dos::Minute& minute) {
  record.year = static_cast<std::int16_t>(minute.year);
  record.month = static_cast<std::int16_t>(minute.month);
  record.day = static_cast<std::int16_t>(minute.day);
  record.hour = static_cast<std::int16_t>(minute.hour);
  record.minute = static_cast<std::int16_t>(minute.minute);
}
