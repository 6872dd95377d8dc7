#ifndef DSPAN_TESTS_E2E_PROPERTY_PROPERTY_WORLD_H_
#define DSPAN_TESTS_E2E_PROPERTY_PROPERTY_WORLD_H_

// What random sessions run on: the sources on drive C that a user keeps editing, the disks of
// drive A with things beside the set that no run may touch, and the dice that choose it all.

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "pty/temp_tree.h"

namespace property {

/// Random choices from one seed, so that a session runs again the same from its seed.
class Dice {
 public:
  explicit Dice(std::uint64_t seed) : engine_(seed) {}
  /// A number from `low` to `high`, both included.
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
  bool chance(double probability) { return std::bernoulli_distribution(probability)(engine_); }
  template <typename T>
  const T& pick(const std::vector<T>& from) {
    return from[static_cast<std::size_t>(between(0, static_cast<int>(from.size()) - 1))];
  }

 private:
  std::mt19937_64 engine_;
};

/// A file time as the program keeps it: to the minute. Counted in minutes from a fixed start.
inline pty::LocalTime minute_time(int minutes, int second = 0) {
  // 1 September 1992, 00:00; thirty days give room for any session.
  return {1992, 9, 1 + minutes / 1440, (minutes / 60) % 24, minutes % 60, second};
}

/// Whether the index could list a file of this name and size, worked out apart from the
/// program's own rule.
inline bool listable(std::string_view name, std::size_t size) {
  if (size == 0 || size >= 100'000'000 || name.empty() || name.front() == ' ' ||
      name.back() == ' ' || name == "DSPAN.$$$")
    return false;
  const std::size_t dot = name.rfind('.');
  const std::size_t base = dot == std::string_view::npos ? name.size() : dot;
  const std::size_t extension = dot == std::string_view::npos ? 0 : name.size() - dot;
  return base <= 8 && extension <= 4;
}

/// `name` in capitals, for names compared as DOS compares them.
inline std::string upper(std::string_view name) {
  std::string text(name);
  for (char& c : text)
    c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

/// The sources on drive C: names from a pool chosen to meet the rename rule's corners and the
/// case of names, edited between runs as a user edits files, and rewritten, grown or cut in place
/// while a run waits at a prompt or copies. Every content each source ever had is remembered, so a
/// copy on a disk can be told from a torn one or from one of another file.
class Sources {
 public:
  struct File {
    std::string content;
    int minute = 0;
  };

  explicit Sources(const std::string& root) : root_(root) {}

  const std::map<std::string, File>& files() const { return files_; }
  const std::string& root() const { return root_; }
  /// Whether the source `name` once held `content`.
  bool was_a_version_of(const std::string& name, const std::string& content) const {
    const auto found = versions_.find(name);
    return found != versions_.end() && found->second.contains(content);
  }
  /// Every name a source ever had.
  std::vector<std::string> names_ever() const {
    std::vector<std::string> names;
    for (const auto& [name, contents] : versions_)
      names.push_back(name);
    return names;
  }
  /// A minute later than any source's.
  int later_minute() { return ++now_; }
  /// Takes `content` for a version of `name`: a file the user wrote into the set, which a run may
  /// copy as a source.
  void remember(const std::string& name, const std::string& content) {
    versions_[name].insert(content);
  }
  /// The sources changed while the run now ending went on: their copies may hold an older
  /// version than the source holds now.
  const std::set<std::string>& changed_in_run() const { return changed_in_run_; }
  void start_run() { changed_in_run_.clear(); }

  /// Changes source `name` in place, as an editor that keeps the file does: the same size with
  /// new bytes, bytes added at its end, or its end cut off; its time a minute later. The program
  /// may hold the file open. Returns what was done.
  std::string change(Dice& dice, const std::string& name) {
    const auto found = files_.find(name);
    if (found == files_.end())
      return "";
    std::string content = found->second.content;
    const int kind = content.size() < 2 ? dice.between(0, 1) : dice.between(0, 2);
    std::string did;
    const std::string path = root_ + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
      return "";
    if (kind == 0) {
      content = content_of(dice, content.size());
      did = "rewrote ";
    } else if (kind == 1) {
      content += content_of(dice, static_cast<std::size_t>(dice.between(1, 3000)));
      did = "grew ";
    } else {
      content.resize(
          static_cast<std::size_t>(dice.between(1, static_cast<int>(content.size()) - 1)));
      did = "cut ";
    }
    const bool written =
        ::pwrite(fd, content.data(), content.size(), 0) == static_cast<ssize_t>(content.size()) &&
        ::ftruncate(fd, static_cast<off_t>(content.size())) == 0;
    ::close(fd);
    if (!written)
      return "";
    ++now_;
    pty::set_mtime(path, minute_time(now_, dice.between(0, 59)));
    versions_[name].insert(content);
    files_[name] = {content, now_};
    changed_in_run_.insert(name);
    return did + name + " to " + std::to_string(content.size()) + " bytes";
  }

  /// Changes a source chosen at random; empty when there is none.
  std::string change_any(Dice& dice) {
    if (files_.empty())
      return "";
    std::vector<std::string> names;
    for (const auto& [name, file] : files_)
      names.push_back(name);
    return change(dice, dice.pick(names));
  }

  /// A few random edits: new files, newer ones, ones of the same minute with another size or
  /// the same size, ones dated back, deletions.
  void edit(Dice& dice) {
    now_ += dice.between(1, 3);
    // A set starts from a handful of files.
    const int edits = files_.size() < 3 ? dice.between(5, 9) : dice.between(1, 4);
    for (int i = 0; i < edits; ++i)
      edit_one(dice);
  }

 private:
  static const std::vector<std::string>& pool() {
    static const std::vector<std::string> names = {
        "A.TXT",    "-A.TXT",       "--A.TXT",         "NOTE.TXT", "-NOTE.TXT", "BIG.DAT",
        "DATA.BIN", "VER1.234.TXT", "-VER1.23.TXT",    "AB CDEFG", "-AB CDEF",  "README",
        "-README",  "lower.txt",    "TOOLONGNAME.TXT", "note.txt", "a.TXT",     "Data.Bin"};
    return names;
  }

  std::string content_of(Dice& dice, std::size_t size) {
    std::string content(size, '\0');
    for (char& c : content)
      c = static_cast<char>(dice.between(0, 255));
    return content;
  }

  void put(const std::string& name, std::string content, int minute, int second) {
    const std::string path = root_ + "/" + name;
    pty::write_file(path, content);
    pty::set_mtime(path, minute_time(minute, second));
    versions_[name].insert(content);
    files_[name] = {std::move(content), minute};
  }

  void edit_one(Dice& dice) {
    const std::string& name = dice.pick(pool());
    const auto found = files_.find(name);
    const int size_drawn = dice.chance(0.3) ? dice.between(2500, 5000) : dice.between(1, 2500);
    const std::size_t size = static_cast<std::size_t>(size_drawn);
    if (found == files_.end()) {
      put(name, content_of(dice, size), now_, dice.between(0, 59));
      return;
    }
    const File old = found->second;
    switch (dice.between(0, 5)) {
      case 0:
        std::filesystem::remove(root_ + "/" + name);
        files_.erase(name);
        break;
      case 1:  // the same minute, another size: newer all the same
        put(name, content_of(dice, old.content.size() + 1), old.minute, dice.between(0, 59));
        break;
      case 2:  // the same minute and size: the copy on the set stays
        put(name, content_of(dice, old.content.size()), old.minute, dice.between(0, 59));
        break;
      case 3:  // dated back
        put(name, content_of(dice, size), std::max(0, old.minute - dice.between(1, 30)), 0);
        break;
      default:
        put(name, content_of(dice, size), now_, dice.between(0, 59));
        break;
    }
  }

  std::string root_;
  std::map<std::string, File> files_;
  std::map<std::string, std::unordered_set<std::string>> versions_;
  std::set<std::string> changed_in_run_;
  int now_ = 60;
};

/// What must not change: every entry with its kind, mode, time and content.
using Snapshot = std::map<std::string, std::string>;

/// An entry as a snapshot keeps it: its kind and mode, and for a regular file its time to the
/// nanosecond and its content. Empty when there is no entry.
inline std::string entry_state(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0)
    return "";
  std::string state = std::to_string(info.st_mode);
  if (S_ISREG(info.st_mode))
    state += " " + std::to_string(info.st_mtim.tv_sec) + "." +
             std::to_string(info.st_mtim.tv_nsec) + " " + pty::read_file(path);
  return state;
}

/// Adds everything below `directory` to `snapshot` under `prefix`, leaving out the regular
/// files directly in `skip_files_in` (the destination directory, where the set lives).
inline void take_snapshot(const std::string& directory, const std::string& prefix,
                          const std::string& skip_files_in, Snapshot& snapshot) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::string path = entry.path().string();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
      continue;
    const std::string key = prefix + "/" + entry.path().filename().string();
    if (S_ISREG(info.st_mode) && directory == skip_files_in)
      continue;
    snapshot[key] = entry_state(path);
    if (S_ISDIR(info.st_mode))
      take_snapshot(path, key, skip_files_in, snapshot);
  }
}

/// The disks of drive A, each with a file of the user's beside the set; with a destination
/// directory, one more at the disk's root.
class Disks {
 public:
  /// `count` disks, formatted before any run, so that a run finds every disk it may ask for.
  Disks(bool in_directory, int count) : in_directory_(in_directory) { prepare(count); }

  /// The destination as typed on the command line.
  std::string destination() const { return in_directory_ ? "A:\\SAVE" : "A:"; }
  /// The host directory the set lives in on disk `disk`.
  std::string set_directory(int disk) const {
    return set_.disk(disk) + (in_directory_ ? "/SAVE" : "");
  }
  const pty::DiskSet& drive() const { return set_; }
  /// The host path through the drive under which the program opens `name` of the set.
  std::string through_drive(const std::string& name) const {
    return set_.drive_root() + (in_directory_ ? "/SAVE/" : "/") + name;
  }

  /// Puts disk `disk` in the drive, formatting it first when it is new.
  void insert(int disk) {
    prepare(disk);
    set_.insert(disk);
  }

  /// The highest disk whose set directory holds anything: the set's last disk.
  int last_disk() const {
    int last = 0;
    for (int disk = 1; disk <= prepared_; ++disk) {
      for (const std::string& name : pty::list_dir(set_directory(disk))) {
        if (name != "SUB")
          last = disk;
      }
    }
    return last;
  }

  /// The disks that hold an index of at least one whole line.
  std::vector<int> with_index() const {
    std::vector<int> found;
    for (int disk = 1; disk <= prepared_; ++disk) {
      struct stat info {};
      const std::string path = set_directory(disk) + "/DSPAN.$$$";
      if (::lstat(path.c_str(), &info) == 0 && info.st_size >= 45)
        found.push_back(disk);
    }
    return found;
  }

  int prepared() const { return prepared_; }

  /// New disks for a new set: everything of the set's gone, the user's own files kept.
  void format_all() {
    for (int disk = 1; disk <= prepared_; ++disk) {
      for (const std::string& name : pty::list_dir(set_directory(disk))) {
        if (name != "SUB")
          std::filesystem::remove_all(set_directory(disk) + "/" + name);
      }
    }
  }

  /// Everything on the disks outside the set directories; with `whole`, inside them too.
  void snapshot(Snapshot& into, bool whole = false) const {
    for (int disk = 1; disk <= prepared_; ++disk)
      take_snapshot(set_.disk(disk), "disk" + std::to_string(disk),
                    whole ? "" : set_directory(disk), into);
  }

  /// The files a run given the set's directory on `disk` as a source would gather from it: the
  /// regular files the index could list, each with its state.
  Snapshot gathered_from(int disk) const {
    Snapshot files;
    for (const std::string& name : pty::list_dir(set_directory(disk))) {
      const std::string path = set_directory(disk) + "/" + name;
      struct stat info {};
      if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
          listable(name, static_cast<std::size_t>(info.st_size)) &&
          name.find("$$$") == std::string::npos)
        files[name] = entry_state(path);
    }
    return files;
  }

  /// The user copies a file of the set from one disk's set directory to another's, under the same
  /// name and with the same time, so that the set's disks hold that name twice. Returns what was
  /// done, empty when no disk could take one.
  std::string plant_twice(Dice& dice) {
    const int last = last_disk();
    if (last < 2)
      return "";
    const int from = dice.between(1, last);
    std::vector<std::string> names;
    for (const auto& [name, state] : gathered_from(from))
      names.push_back(name);
    if (names.empty())
      return "";
    const std::string name = dice.pick(names);
    int to = dice.between(1, last - 1);
    to += to >= from ? 1 : 0;
    for (const std::string& there : pty::list_dir(set_directory(to))) {
      if (upper(there) == upper(name))
        return "";
    }
    const std::string source = set_directory(from) + "/" + name;
    const std::string target = set_directory(to) + "/" + name;
    std::filesystem::copy_file(source, target);
    struct stat info {};
    ::lstat(source.c_str(), &info);
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ::utimensat(AT_FDCWD, target.c_str(), times, 0);
    return "copied " + name + " from disk " + std::to_string(from) + " to disk " +
           std::to_string(to);
  }

 private:
  void prepare(int disk) {
    for (; prepared_ < disk;) {
      ++prepared_;
      pty::write_file(set_directory(prepared_) + "/SUB/KEEP.TXT", "the user's own file");
      if (in_directory_)
        pty::write_file(set_.disk(prepared_) + "/ROOT.TXT", "the user's own file");
    }
  }

  bool in_directory_;
  pty::DiskSet set_{0};
  int prepared_ = 0;
};

}  // namespace property

#endif  // DSPAN_TESTS_E2E_PROPERTY_PROPERTY_WORLD_H_
