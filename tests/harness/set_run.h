#ifndef DSPAN_TESTS_HARNESS_SET_RUN_H_
#define DSPAN_TESTS_HARNESS_SET_RUN_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pty/pty_session.h"
#include "pty/temp_tree.h"

namespace set_run {

inline constexpr std::string_view enter = "\r";
inline constexpr std::string_view escape = "\x1b";

/// The first row of the prompt box below the window.
inline constexpr int prompt_row = 20;

/// Environment settings on top of the drives a run is given.
using Environment = std::vector<std::pair<std::string, std::string>>;

/// The program started on the set: drive A the disk in the drive (a medium of `disk_size`),
/// drive C the sources.
pty::Options set_options(const pty::DiskSet& disks, const std::string& sources,
                         std::vector<std::string> args, const std::string& disk_size,
                         const Environment& more);

/// One run of the real dspan with drive A made of a disk set and the sources on drive C.
class SetRun {
 public:
  SetRun(pty::DiskSet& disks, const std::string& sources, std::vector<std::string> args,
         const std::string& disk_size, const Environment& more = {});
  /// A run started as `options` say, under a wrapper such as strace or prlimit.
  SetRun(pty::DiskSet& disks, pty::Options options);

  pty::PtySession& session() { return session_; }

  /// Waits until the program waits for a key; false when it ended first.
  bool wait_for_key() { return session_.wait_for_key_wait(); }

  /// The disk the prompt box asks for, 0 when it asks for none.
  int disk_asked() const;

  /// Whether the prompt box shows `text` on its first row.
  bool prompts(std::string_view text) const;

  /// Sends `key` and waits until the program has taken it: it writes nothing while it waits.
  void press(std::string_view key);

  /// Inserts disk `disk` and presses Enter at the prompt waiting now.
  void insert_and_press(int disk);

  /// Answers every wait to the end: a disk request by inserting that disk and pressing Enter,
  /// any other prompt box by Enter, the delete-or-rename question with the next of `answers`
  /// ('D' once they are used up). Returns the exit status.
  int run_to_end(std::string_view answers = "");

  /// Rows 7 to 18 of the message area, columns 21 to 58.
  std::vector<std::string> message_lines() const;

  /// The last `count` message lines that show anything, joined.
  std::string last_message_lines(std::size_t count) const;

  /// The four lines of the closing summary, empty when it is not shown.
  std::vector<std::string> summary() const;

  /// Whether the program wrote `line` ended by a CR (the terminal may add one before the LF).
  bool wrote_line(std::string_view line) const;

  std::vector<int> asked;              ///< every disk asked for, in order
  std::vector<std::string> questions;  ///< the two lines of every delete-or-rename question
  std::vector<std::string> shown;      ///< the message lines on screen at every key wait

  /// Whether `line` was on screen at one of the key waits.
  bool showed(std::string_view line) const;

 private:
  pty::DiskSet& disks_;
  pty::PtySession session_;
};

/// A run with no terminal, keys from `input`, for what shows on the standard streams.
pty::PlainRun run_plain(const pty::DiskSet& disks, const std::string& sources,
                        std::vector<std::string> args, const std::string& disk_size,
                        std::string_view input, const Environment& more = {});

/// Every file of a directory with its content, to show a disk was left as it was.
std::vector<std::pair<std::string, std::string>> snapshot(const std::string& directory);

/// Every entry below `directory`, depth first, with the content of each regular file and the
/// kind of anything else; a FIFO is never opened, so a snapshot cannot hang on one.
std::vector<std::pair<std::string, std::string>> disk_tree(const std::string& directory);

/// The lines of an index file, CR LF removed; a line without CR LF stays as it is.
std::vector<std::string> index_lines(const std::string& path);

/// A file time as "1992-08-27 09:05:33", to compare and to show.
std::string time_text(const pty::LocalTime& t);

/// Files on drive C and a disk set on drive A for one run of dspan at a time.
class SetTest : public ::testing::Test {
 protected:
  static constexpr pty::LocalTime a_time = {1992, 8, 27, 9, 5, 33};

  void SetUp() override;

  std::string source(std::string_view name) const { return sources_ / name; }
  std::string on_disk(int disk, std::string_view name) const;

  void add(std::string_view name, std::size_t size, pty::LocalTime when = a_time,
           unsigned seed = 1);

  /// Starts dspan in `mode` with destination A: and `specifications`.
  SetRun& start(std::string_view mode, const std::vector<std::string>& specifications,
                const std::string& disk_size = "16K");

  /// Runs dspan in `mode` to its end, answering every disk request and each delete-or-rename
  /// question with the next of `answers`; expects the closing "/DSPAN: $End".
  SetRun& run_session(std::string_view mode, const std::vector<std::string>& specifications,
                      std::string_view answers = "", const std::string& disk_size = "16K");

  std::vector<std::string> index_on(int disk) const;

  /// The disks among 1 to `disks` that hold an index.
  std::vector<int> disks_with_index(int disks) const;

  pty::TempDir sources_;
  pty::DiskSet disks_{3};
  std::optional<SetRun> run_;
};

}  // namespace set_run

#endif  // DSPAN_TESTS_HARNESS_SET_RUN_H_
