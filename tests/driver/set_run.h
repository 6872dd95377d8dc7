#ifndef DSPAN_TESTS_DRIVER_SET_RUN_H_
#define DSPAN_TESTS_DRIVER_SET_RUN_H_

#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pty/pty_session.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace set_run {

inline constexpr std::string_view enter = "\r";
inline constexpr std::string_view escape = "\x1b";

/// The first row of the prompt box below the window.
inline constexpr int prompt_row = 20;

/// Environment settings on top of the drives a run is given.
using Environment = std::vector<std::pair<std::string, std::string>>;

/// The program started on the set: drive A the disk in the drive (a medium of `disk_size`),
/// drive C the sources.
inline pty::Options set_options(const pty::DiskSet& disks, const std::string& sources,
                                std::vector<std::string> args, const std::string& disk_size,
                                const Environment& more) {
  pty::Options options;
  options.args = std::move(args);
  options.env = {{"DSPAN_DRIVE_A", disks.drive_root()},
                 {"DSPAN_DRIVE_A_SIZE", disk_size},
                 {"DSPAN_DRIVE_C", sources}};
  options.env.insert(options.env.end(), more.begin(), more.end());
  return options;
}

/// One run of the real dspan with drive A made of a disk set and the sources on drive C.
class SetRun {
 public:
  SetRun(pty::DiskSet& disks, const std::string& sources, std::vector<std::string> args,
         const std::string& disk_size, const Environment& more = {})
      : disks_(disks), session_(set_options(disks, sources, std::move(args), disk_size, more)) {}
  /// A run started as `options` say, under a wrapper such as strace or prlimit.
  SetRun(pty::DiskSet& disks, pty::Options options) : disks_(disks), session_(std::move(options)) {}

  pty::PtySession& session() { return session_; }

  /// Waits until the program waits for a key; false when it ended first.
  bool wait_for_key() { return session_.wait_for_key_wait(); }

  /// The disk the prompt box asks for, 0 when it asks for none.
  int disk_asked() const {
    const std::string row = session_.row_text(prompt_row);
    constexpr std::string_view request = "Please insert disk ";
    const std::size_t at = row.find(request);
    if (at == std::string::npos)
      return 0;
    return std::stoi(row.substr(at + request.size(), 3));
  }

  /// Whether the prompt box shows `text` on its first row.
  bool prompts(std::string_view text) const {
    return session_.row_text(prompt_row).find(text) != std::string::npos;
  }

  /// Sends `key` and waits until the program has taken it: it writes nothing while it waits.
  void press(std::string_view key) {
    const std::size_t before = session_.output().size();
    session_.send(key);
    ASSERT_TRUE(session_.wait_until([before](const pty::PtySession& s) {
      return s.output().size() > before;
    })) << "the key was not taken:\n"
        << session_.screen_text();
  }

  /// Inserts disk `disk` and presses Enter at the prompt waiting now.
  void insert_and_press(int disk) {
    disks_.insert(disk);
    press(enter);
  }

  /// Answers every wait to the end: a disk request by inserting that disk and pressing Enter,
  /// any other prompt box by Enter, the delete-or-rename question with the next of `answers`
  /// ('D' once they are used up). Returns the exit status.
  int run_to_end(std::string_view answers = "") {
    while (wait_for_key()) {
      const std::vector<std::string> lines = message_lines();
      shown.insert(shown.end(), lines.begin(), lines.end());
      if (const int disk = disk_asked(); disk != 0) {
        asked.push_back(disk);
        insert_and_press(disk);
      } else if (prompts("Press any key")) {
        press(enter);
      } else {
        // No box: the delete-or-rename question, read straight from the keyboard.
        questions.push_back(last_message_lines(2));
        const char answer = answers.empty() ? 'D' : answers.front();
        if (!answers.empty())
          answers.remove_prefix(1);
        press(std::string_view(&answer, 1));
      }
    }
    return session_.wait_exit();
  }

  /// Rows 7 to 18 of the message area, columns 21 to 58.
  std::vector<std::string> message_lines() const {
    std::vector<std::string> lines;
    for (int row = 7; row <= 18; ++row) {
      std::string line;
      for (int column = 21; column <= 58; ++column)
        line += session_.cell(row, column).text;
      lines.push_back(line);
    }
    return lines;
  }

  /// The last `count` message lines that show anything, joined.
  std::string last_message_lines(std::size_t count) const {
    const std::vector<std::string> lines = message_lines();
    std::size_t end = lines.size();
    while (end > 0 && lines[end - 1].find_first_not_of(' ') == std::string::npos)
      --end;
    std::string joined;
    for (std::size_t i = end >= count ? end - count : 0; i < end; ++i)
      joined += lines[i];
    return joined;
  }

  /// The four lines of the closing summary, empty when it is not shown.
  std::vector<std::string> summary() const {
    const std::vector<std::string> lines = message_lines();
    for (std::size_t i = 0; i + 4 <= lines.size(); ++i) {
      if (lines[i].find("Files moved this session.") != std::string::npos) {
        return {lines.begin() + static_cast<std::ptrdiff_t>(i),
                lines.begin() + static_cast<std::ptrdiff_t>(i + 4)};
      }
    }
    return {};
  }

  /// Whether the program wrote `line` ended by a CR (the terminal may add one before the LF).
  bool wrote_line(std::string_view line) const {
    return session_.output().find(std::string(line) + "\r") != std::string::npos;
  }

  std::vector<int> asked;              ///< every disk asked for, in order
  std::vector<std::string> questions;  ///< the two lines of every delete-or-rename question
  std::vector<std::string> shown;      ///< the message lines on screen at every key wait

  /// Whether `line` was on screen at one of the key waits.
  bool showed(std::string_view line) const {
    return std::find(shown.begin(), shown.end(), line) != shown.end();
  }

 private:
  pty::DiskSet& disks_;
  pty::PtySession session_;
};

/// A run with no terminal, keys from `input`, for what shows on the standard streams.
inline pty::PlainRun run_plain(const pty::DiskSet& disks, const std::string& sources,
                               std::vector<std::string> args, const std::string& disk_size,
                               std::string_view input, const Environment& more = {}) {
  return pty::run_without_terminal(set_options(disks, sources, std::move(args), disk_size, more),
                                   input);
}

/// Every file of a directory with its content, to show a disk was left as it was.
inline std::vector<std::pair<std::string, std::string>> snapshot(const std::string& directory) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : pty::list_dir(directory)) {
    files.emplace_back(name, pty::read_file(directory + "/" + name));
  }
  return files;
}

/// Every entry below `directory`, depth first, with the content of each regular file and the
/// kind of anything else; a FIFO is never opened, so a snapshot cannot hang on one.
inline std::vector<std::pair<std::string, std::string>> disk_tree(const std::string& directory) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const std::string& name : pty::list_dir(directory)) {
    const std::string path = directory + "/" + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      entries.emplace_back(name, "<gone>");
    } else if (S_ISDIR(info.st_mode)) {
      entries.emplace_back(name + "/", "<directory>");
      for (auto& [below, content] : disk_tree(path))
        entries.emplace_back(name + "/" + below, std::move(content));
    } else if (S_ISREG(info.st_mode)) {
      entries.emplace_back(name, pty::read_file(path));
    } else {
      entries.emplace_back(name, "<special>");
    }
  }
  return entries;
}

/// The lines of an index file, CR LF removed; a line without CR LF stays as it is.
inline std::vector<std::string> index_lines(const std::string& path) {
  const std::string content = pty::read_file(path);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < content.size()) {
    std::size_t end = content.find("\r\n", at);
    if (end == std::string::npos)
      end = content.size();
    lines.push_back(content.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

/// A file time as "1992-08-27 09:05:33", to compare and to show.
inline std::string time_text(const pty::LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

/// Files on drive C and a disk set on drive A for one run of dspan at a time.
class SetTest : public ::testing::Test {
 protected:
  static constexpr pty::LocalTime a_time = {1992, 8, 27, 9, 5, 33};

  void SetUp() override { test_support::use_utc(); }

  std::string source(std::string_view name) const { return sources_ / name; }
  std::string on_disk(int disk, std::string_view name) const {
    return disks_.disk(disk) + "/" + std::string(name);
  }

  void add(std::string_view name, std::size_t size, pty::LocalTime when = a_time,
           unsigned seed = 1) {
    pty::write_sized_file(source(name), size, seed);
    pty::set_mtime(source(name), when);
  }

  /// Starts dspan in `mode` with destination A: and `specifications`.
  SetRun& start(std::string_view mode, const std::vector<std::string>& specifications,
                const std::string& disk_size = "16K") {
    std::vector<std::string> args = {std::string(mode), "A:"};
    args.insert(args.end(), specifications.begin(), specifications.end());
    run_.reset();
    run_.emplace(disks_, sources_.path(), args, disk_size);
    return *run_;
  }

  /// Runs dspan in `mode` to its end, answering every disk request and each delete-or-rename
  /// question with the next of `answers`; expects the closing "/DSPAN: $End".
  SetRun& run_session(std::string_view mode, const std::vector<std::string>& specifications,
                      std::string_view answers = "", const std::string& disk_size = "16K") {
    SetRun& run = start(mode, specifications, disk_size);
    EXPECT_EQ(run.run_to_end(answers), 0) << run.session().screen_text();
    EXPECT_TRUE(run.wrote_line("/DSPAN: $End")) << run.session().output();
    return run;
  }

  std::vector<std::string> index_on(int disk) const {
    return index_lines(on_disk(disk, "DSPAN.$$$"));
  }

  /// The disks among 1 to `disks` that hold an index.
  std::vector<int> disks_with_index(int disks) const {
    std::vector<int> found;
    for (int disk = 1; disk <= disks; ++disk) {
      if (pty::file_exists(on_disk(disk, "DSPAN.$$$")))
        found.push_back(disk);
    }
    return found;
  }

  pty::TempDir sources_;
  pty::DiskSet disks_{3};
  std::optional<SetRun> run_;
};

}  // namespace set_run

#endif  // DSPAN_TESTS_DRIVER_SET_RUN_H_
