#ifndef DSPAN_TESTS_E2E_DISKS_IMAGE_TOOLS_H_
#define DSPAN_TESTS_E2E_DISKS_IMAGE_TOOLS_H_
// The real tools as judges of a FAT image: mkfs.fat makes one, fsck.fat -n checks it, mdir
// lists it and mcopy -n gives its files back.

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "pty/temp_tree.h"

namespace image_tools {

struct Command {
  int status = -1;
  std::string out;  ///< standard output and error together
};

inline std::string quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

/// `command` run by the shell, mtools told to take any image as it is.
inline Command run_command(const std::string& command) {
  Command result;
  FILE* pipe = ::popen(("MTOOLS_SKIP_CHECK=1 " + command + " 2>&1").c_str(), "r");
  if (pipe == nullptr)
    return result;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    result.out.append(buffer, got);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

/// Whether the tools are installed.
inline bool tools_available() {
  return run_command(
             "command -v mkfs.fat && command -v fsck.fat && command -v mdir && "
             "command -v mcopy")
             .status == 0;
}

/// A fresh floppy image of `kilobytes` (1440, 720, ...) at `path`, as mkfs.fat makes it.
inline bool make_floppy(const std::string& path, int kilobytes) {
  return run_command("mkfs.fat -C -f 2 " + quoted(path) + " " + std::to_string(kilobytes)).status ==
         0;
}

/// What fsck.fat -n finds wrong with the image: every line beyond its headings and summary
/// (with `after_a_stop`, lost clusters too, and two copies of the table that differ but are
/// both whole, as a stop between their writes leaves them); empty when it finds nothing.
inline std::vector<std::string> fsck_faults(const std::string& image, bool after_a_stop = false) {
  const Command checked = run_command("fsck.fat -n " + quoted(image));
  std::vector<std::string> faults;
  std::istringstream lines(checked.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line.starts_with("fsck.fat ") || line.starts_with(image + ": ") ||
        line.starts_with("Checking ") || line.starts_with("Starting "))
      continue;
    if (after_a_stop &&
        (line.starts_with("Reclaimed ") || line == "Leaving filesystem unchanged." ||
         line == "FATs differ but appear to be intact." || line == "  Using first FAT."))
      continue;
    faults.push_back(line);
  }
  if (faults.empty() && checked.status != 0 && !after_a_stop)
    faults.push_back("fsck.fat -n ended with status " + std::to_string(checked.status));
  return faults;
}

/// A file as mdir or an index lists it: the minute as "YYYY-MM-DD HH:MM".
struct Listed {
  std::string name;
  std::uint64_t size = 0;
  std::string minute;
  bool operator==(const Listed&) const = default;
  bool operator<(const Listed& other) const { return name < other.name; }
  friend std::ostream& operator<<(std::ostream& out, const Listed& file) {
    return out << file.name << " " << file.size << " " << file.minute;
  }
};

inline std::string minute_of(int year, int month, int day, int hour, int minute) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", year, month, day, hour, minute);
  return text;
}

inline std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  while (!text.empty() && text.front() == ' ')
    text.erase(0, 1);
  return text;
}

/// The files (not the directories) mdir lists in `directory` of the image ("" for the root),
/// under their long names where they have one; nothing when mdir fails.
inline std::optional<std::vector<Listed>> mdir_files(const std::string& image,
                                                     const std::string& directory) {
  const Command listed =
      run_command("mdir -a -i " + quoted(image) + " " + quoted("::" + directory));
  if (listed.status != 0)
    return std::nullopt;
  static const std::regex entry(
      R"(^(.{8}) (.{3}) +([0-9]+) ([0-9]{4})-([0-9]{2})-([0-9]{2}) +([0-9]+):([0-9]{2}) *(.*)$)");
  std::vector<Listed> files;
  std::istringstream lines(listed.out);
  std::string line;
  std::smatch match;
  while (std::getline(lines, line)) {
    if (!std::regex_match(line, match, entry))
      continue;
    std::string name = trimmed(match[9]);
    if (name.empty()) {
      const std::string extension = trimmed(match[2]);
      name = trimmed(match[1]) + (extension.empty() ? "" : "." + extension);
    }
    files.push_back({name, std::stoull(match[3]),
                     minute_of(std::stoi(match[4]), std::stoi(match[5]), std::stoi(match[6]),
                               std::stoi(match[7]), std::stoi(match[8]))});
  }
  return files;
}

/// The bytes of `path` in the image as mcopy -n gives them back; nothing when it cannot.
inline std::optional<std::string> mcopy_out(const std::string& image, const std::string& path) {
  const pty::TempDir out;
  const std::string copy = out / "copy";
  if (run_command("mcopy -n -i " + quoted(image) + " " + quoted("::" + path) + " " + quoted(copy))
          .status != 0)
    return std::nullopt;
  return pty::read_file(copy);
}

/// A line of an index: name, date, time, size and disk.
struct IndexLine {
  Listed file;
  int disk = 0;
};

/// The lines of an index's text.
inline std::vector<IndexLine> index_lines(const std::string& text) {
  std::vector<IndexLine> parsed;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> field;
    for (std::string one; fields >> one;)
      field.push_back(one);
    if (field.size() < 5)
      continue;
    // The date and time are space-padded columns: " 1- 2-1994  3: 4".
    const std::size_t n = field.size();
    std::string stamp;
    for (std::size_t i = 1; i + 2 < n; ++i)
      stamp += field[i] + (field[i].back() == '-' || field[i].back() == ':' ? "" : " ");
    int month = 0, day = 0, year = 0, hour = 0, minute = 0;
    std::sscanf(stamp.c_str(), "%d-%d-%d %d:%d", &month, &day, &year, &hour, &minute);
    parsed.push_back(
        {{field[0], std::stoull(field[n - 2]), minute_of(year, month, day, hour, minute)},
         std::stoi(field[n - 1])});
  }
  return parsed;
}

}  // namespace image_tools

#endif  // DSPAN_TESTS_E2E_DISKS_IMAGE_TOOLS_H_
