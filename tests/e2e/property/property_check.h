#ifndef DSPAN_TESTS_E2E_PROPERTY_PROPERTY_CHECK_H_
#define DSPAN_TESTS_E2E_PROPERTY_PROPERTY_CHECK_H_

// What must hold after every run, however it ended: every line of the set's index names a file
// on that disk with that size and that date and time to the minute, and nothing outside the
// set's directory changed. Besides, what a whole run promises: every source is in the set.

#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/property/property_world.h"
#include "pty/temp_tree.h"

namespace property {

/// One index line, read apart from the program's own reader.
struct Listed {
  std::string name;
  int month = 0, day = 0, year = 0, hour = 0, minute = 0;
  long size = 0;
  int disk = 0;
};

inline std::optional<long> number_in(std::string_view columns) {
  const std::size_t first = columns.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return std::nullopt;
  long value = 0;
  for (const char c : columns.substr(first)) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

inline std::optional<Listed> read_listed(std::string_view line) {
  if (line.size() != 43)
    return std::nullopt;
  Listed listed;
  const std::string_view field = line.substr(1, 12);
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return std::nullopt;
  listed.name = std::string(field.substr(first, field.find_last_not_of(' ') + 1 - first));
  const auto month = number_in(line.substr(14, 2)), day = number_in(line.substr(17, 2)),
             year = number_in(line.substr(20, 4)), hour = number_in(line.substr(25, 2)),
             minute = number_in(line.substr(28, 2)), size = number_in(line.substr(31, 8)),
             disk = number_in(line.substr(40, 3));
  if (!month || !day || !year || !hour || !minute || !size || !disk)
    return std::nullopt;
  listed.month = static_cast<int>(*month);
  listed.day = static_cast<int>(*day);
  listed.year = static_cast<int>(*year);
  listed.hour = static_cast<int>(*hour);
  listed.minute = static_cast<int>(*minute);
  listed.size = *size;
  listed.disk = static_cast<int>(*disk);
  return listed;
}

/// The faults one run showed.
struct Findings {
  std::vector<std::string> faults;
  void add(std::string fault) { faults.push_back(std::move(fault)); }
};

/// The lines of the index on `disk`; a fragment after the last whole line is a fault.
inline std::vector<Listed> read_index(const Disks& disks, int disk, Findings& findings) {
  const std::string content = pty::read_file(disks.set_directory(disk) + "/DSPAN.$$$");
  std::vector<Listed> lines;
  const std::string where = "index on disk " + std::to_string(disk);
  if (content.size() % 45 != 0)
    findings.add(where + ": " + std::to_string(content.size()) + " bytes, not whole lines");
  for (std::size_t at = 0; at + 45 <= content.size(); at += 45) {
    const std::string_view line = std::string_view(content).substr(at, 45);
    const std::optional<Listed> listed = read_listed(line.substr(0, 43));
    if (!listed || line.substr(43) != "\r\n") {
      findings.add(where + ": a damaged line: " + std::string(line.substr(0, 43)));
      continue;
    }
    lines.push_back(*listed);
  }
  return lines;
}

/// Whether a copy listed as `listed` may be one of the source `source`: the same name with case
/// ignored, or that name as the update renames an outdated copy (hyphens in front, the base cut to
/// 8 characters).
inline bool may_be_copy_of(const std::string& listed, const std::string& source) {
  const std::string listed_name = upper(listed);
  const std::string source_name = upper(source);
  if (listed_name == source_name)
    return true;
  const std::size_t dot = source_name.rfind('.');
  const std::string base = source_name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : source_name.substr(dot);
  for (std::size_t hyphens = 1; hyphens <= 7; ++hyphens) {
    if ((std::string(hyphens, '-') + base).substr(0, 8) + extension == listed_name)
      return true;
  }
  return false;
}

/// Whether `content`, listed as `listed`, is what a source it may be a copy of once held.
inline bool holds_a_version(const Sources& sources, const std::string& listed,
                            const std::string& content) {
  for (const std::string& name : sources.names_ever()) {
    if (may_be_copy_of(listed, name) && sources.was_a_version_of(name, content))
      return true;
  }
  return false;
}

/// Whether the file at `path` is as `line` lists it: a regular file of that size and minute.
inline std::string listed_difference(const Listed& line, const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return "no such file there";
  if (info.st_size != line.size)
    return std::to_string(line.size) + " bytes listed, " + std::to_string(info.st_size) +
           " on the disk";
  std::tm local{};
  ::localtime_r(&info.st_mtime, &local);
  if (local.tm_year + 1900 != line.year || local.tm_mon + 1 != line.month ||
      local.tm_mday != line.day || local.tm_hour != line.hour || local.tm_min != line.minute)
    return "listed at another minute than the file's";
  return "";
}

/// Files of the set the user edited on their disk (name, disk), with the state the user left.
using EditedOnDisks = std::map<std::pair<std::string, int>, std::string>;

/// Every line names a regular file on its disk with that size and that minute, holding what
/// the source of its name held at one moment; and no file is listed twice. Left aside: a line of
/// a file the user edited on its disk, while it stays as the user left it.
inline void check_index(const Disks& disks, int index_disk, const Sources& sources,
                        Findings& findings, const EditedOnDisks& edited = {}) {
  const std::vector<Listed> lines = read_index(disks, index_disk, findings);
  std::set<std::pair<std::string, int>> files;
  for (const Listed& line : lines) {
    const std::string what = "index on disk " + std::to_string(index_disk) + " lists " + line.name +
                             " on disk " + std::to_string(line.disk);
    // The disks are the host's, which tells names apart by case: two lines of names that differ
    // only in case are two files there.
    if (!files.emplace(line.name, line.disk).second)
      findings.add(what + " a second time");
    if (line.disk < 1 || line.disk > disks.prepared()) {
      findings.add(what + ": no such disk");
      continue;
    }
    const std::string path = disks.set_directory(line.disk) + "/" + line.name;
    if (const auto user_made = edited.find({line.name, line.disk});
        user_made != edited.end() && entry_state(path) == user_made->second)
      continue;
    if (const std::string difference = listed_difference(line, path); !difference.empty()) {
      findings.add(what + ": " + difference);
      if (difference == "no such file there")
        continue;
    }
    if (!holds_a_version(sources, line.name, pty::read_file(path)))
      findings.add(what +
                   ": the file holds what its source never held (a torn copy, or another "
                   "file's)");
  }
}

/// After a whole session of mode N or U: every source the index can list is in the set, as
/// new as it is, and of its size when of the same minute. Left aside: sources changed while the
/// run went on, whose copy may hold what they held before, and names two sources share with case
/// ignored, of which the set holds one.
inline void check_complete_update(const Disks& disks, const Sources& sources, Findings& findings) {
  const std::vector<int> indexed = disks.with_index();
  if (indexed.size() != 1) {
    findings.add("a whole session left " + std::to_string(indexed.size()) + " indexes");
    return;
  }
  Findings ignored;
  std::multimap<std::string, Listed> listed;
  for (const Listed& line : read_index(disks, indexed.front(), ignored))
    listed.emplace(upper(line.name), line);
  std::map<std::string, int> sharing;
  for (const auto& [name, file] : sources.files())
    ++sharing[upper(name)];
  const auto moment = [](int y, int mo, int d, int h, int mi) {
    return (((y * 13L + mo) * 32 + d) * 24 + h) * 60 + mi;
  };
  for (const auto& [name, file] : sources.files()) {
    if (!listable(name, file.content.size()) || sources.changed_in_run().contains(name) ||
        sharing[upper(name)] > 1)
      continue;
    const auto [first, end] = listed.equal_range(upper(name));
    if (first == end) {
      findings.add("source " + name + " is not in the set");
      continue;
    }
    const pty::LocalTime when = minute_time(file.minute);
    const long source_moment = moment(when.year, when.month, when.day, when.hour, when.minute);
    std::string fault;
    for (auto at = first; at != end; ++at) {
      const Listed& line = at->second;
      const long listed_moment = moment(line.year, line.month, line.day, line.hour, line.minute);
      if (listed_moment < source_moment)
        fault = "source " + name + " is newer than its copy on the set";
      else if (listed_moment == source_moment &&
               line.size != static_cast<long>(file.content.size()))
        fault = "source " + name + " of the copy's minute has another size: not copied";
      else {
        fault.clear();
        break;
      }
    }
    if (!fault.empty())
      findings.add(fault);
  }
}

/// What must hold of a set that dspan-verify finds true: every line names a file of its size and
/// minute on its disk, the set's directory on disks 1 to the index's holds nothing unlisted, and
/// every source the index can list has a listed copy as new as it and of its bytes. Empty when it
/// holds, else the first thing found untrue.
inline std::string untrue_in_set(const Disks& disks, int index_disk, const Sources& sources) {
  Findings ignored;
  const std::vector<Listed> lines = read_index(disks, index_disk, ignored);
  if (!ignored.faults.empty())
    return ignored.faults.front();
  std::set<std::pair<std::string, int>> files;
  for (const Listed& line : lines) {
    if (line.disk < 1 || line.disk > disks.prepared())
      return line.name + " listed on disk " + std::to_string(line.disk) + ", no such disk";
    const std::string path = disks.set_directory(line.disk) + "/" + line.name;
    if (const std::string difference = listed_difference(line, path); !difference.empty())
      return line.name + " on disk " + std::to_string(line.disk) + ": " + difference;
    files.emplace(line.name, line.disk);
  }
  for (int disk = 1; disk <= index_disk; ++disk) {
    for (const std::string& name : pty::list_dir(disks.set_directory(disk))) {
      struct stat info {};
      const std::string path = disks.set_directory(disk) + "/" + name;
      if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && name != "DSPAN.$$$" &&
          name.find("$$$") == std::string::npos && !files.contains({name, disk}))
        return name + " on disk " + std::to_string(disk) + " is not listed";
    }
  }
  const auto moment = [](int y, int mo, int d, int h, int mi) {
    return (((y * 13L + mo) * 32 + d) * 24 + h) * 60 + mi;
  };
  for (const auto& [name, file] : sources.files()) {
    if (!listable(name, file.content.size()))
      continue;
    const pty::LocalTime when = minute_time(file.minute);
    const long source_moment = moment(when.year, when.month, when.day, when.hour, when.minute);
    bool found = false;
    for (const Listed& line : lines) {
      const long listed_moment = moment(line.year, line.month, line.day, line.hour, line.minute);
      found = found ||
              (upper(line.name) == upper(name) && listed_moment >= source_moment &&
               pty::read_file(disks.set_directory(line.disk) + "/" + line.name) == file.content);
    }
    if (!found)
      return "source " + name + " has no listed copy of its bytes";
  }
  return "";
}

/// After a run given a set's directory as a source: every file it would gather there is as it
/// was. Nothing the run deletes, renames or writes over may be one of its own sources.
inline void check_own_sources(const Disks& disks, int disk, const Snapshot& before,
                              Findings& findings) {
  for (const auto& [name, state] : before) {
    const std::string now = entry_state(disks.set_directory(disk) + "/" + name);
    const std::string what =
        "the source " + name + " in the set's directory on disk " + std::to_string(disk);
    if (now.empty())
      findings.add(what + " is gone");
    else if (now != state)
      findings.add(what + " changed");
  }
}

/// After a whole run of mode L that read every disk: every file the index can list on disks 1
/// to the last is listed with its disk.
inline void check_complete_log(const Disks& disks, Findings& findings) {
  const std::vector<int> indexed = disks.with_index();
  Findings ignored;
  std::set<std::pair<int, std::string>> listed;
  if (!indexed.empty()) {
    for (const Listed& line : read_index(disks, indexed.back(), ignored))
      listed.emplace(line.disk, line.name);
  }
  for (int disk = 1; disk <= disks.last_disk(); ++disk) {
    for (const std::string& name : pty::list_dir(disks.set_directory(disk))) {
      struct stat info {};
      const std::string path = disks.set_directory(disk) + "/" + name;
      if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || name == "DSPAN.$$$" ||
          !listable(name, static_cast<std::size_t>(info.st_size)) ||
          name.find("$$$") != std::string::npos)
        continue;
      if (!listed.contains({disk, name}))
        findings.add("mode L left out " + name + " on disk " + std::to_string(disk));
    }
  }
}

/// What changed between two snapshots of what no run may touch.
inline void check_untouched(const Snapshot& before, const Snapshot& after, Findings& findings) {
  for (const auto& [path, state] : before) {
    const auto now = after.find(path);
    if (now == after.end())
      findings.add("outside the set, " + path + " is gone");
    else if (now->second != state)
      findings.add("outside the set, " + path + " changed");
  }
  for (const auto& [path, state] : after) {
    if (!before.contains(path))
      findings.add("outside the set, " + path + " appeared");
  }
}

}  // namespace property

#endif  // DSPAN_TESTS_E2E_PROPERTY_PROPERTY_CHECK_H_
