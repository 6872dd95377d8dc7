// The index holds at most 32,767 lines and disk numbers up to 999: a run that would go past
// either stops with an error report before it writes an index mode U would refuse, and before
// it changes anything a stop would leave half done.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/set_run.h"
#include "pty/temp_tree.h"
#include "table/index_file.h"

namespace {

constexpr int most_lines = 32767;

class SetLimitsTest : public set_run::SetTest {
 protected:
  /// `count` one-byte sources on drive C.
  void add_sources(int count) {
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%04d.TXT", i);
      pty::write_file(source(name), "x");
    }
  }

  /// The old set on disk 1: OLD.TXT, listed `lines` times, then the index.
  std::string write_old_set(int lines) {
    pty::write_file(on_disk(1, "OLD.TXT"), "old");
    pty::set_mtime(on_disk(1, "OLD.TXT"), {1992, 8, 27, 9, 5, 0});
    std::string index;
    const std::string line = format_index_line("OLD.TXT", {1992, 8, 27, 9, 5}, 3, 1) + "\r\n";
    for (int i = 0; i < lines; ++i)
      index += line;
    pty::write_file(on_disk(1, "DSPAN.$$$"), index);
    disks_.insert(1);
    return index;
  }

  pty::PlainRun run(std::vector<std::string> args, std::string_view keys,
                    const std::string& disk_size = "16K") {
    return set_run::run_plain(disks_, sources_.path(), std::move(args), disk_size, keys);
  }

  /// Log mode reading the disk in the drive `reads` times, then Escape. The date of `file`
  /// changes before each read, so that every read is of another disk as far as the run can tell.
  pty::PlainRun run_changing(std::vector<std::string> args, std::string_view file, int reads,
                             const std::string& disk_size) {
    const std::string path = on_disk(1, file);
    const pty::Options options =
        set_run::set_options(disks_, sources_.path(), std::move(args), disk_size, {});
    return pty::run_without_terminal_key_by_key(
        options, [&](int typed) -> std::optional<std::string> {
          if (typed < reads) {
            pty::set_mtime(path, {2000, 1 + typed / (28 * 24 * 60) % 12, 1 + typed / 1440 % 28,
                                  typed / 60 % 24, typed % 60, 0});
            return "\r";
          }
          return typed == reads ? std::optional<std::string>("\x1b") : std::nullopt;
        });
  }

  static void expect_error_report(const pty::PlainRun& run, std::string_view about) {
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find(about), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("/DSPAN: $End"), std::string::npos) << run.out;
  }
};

TEST_F(SetLimitsTest, UpdateGatheringPastTheIndexLimitLeavesTheOldSetAsItWas) {
  const struct {
    std::string_view what;
    int old_lines;
    int sources;
    int specifications;
  } cases[] = {
      // 128 sources named 256 times: the 32,768th record comes while gathering.
      {"gathering", 1, 128, 256},
      // One source beside 32,767 old entries that stay: too many once they are added.
      {"gathered and old entries", most_lines, 1, 1},
  };
  for (const auto& c : cases) {
    const std::string index = write_old_set(c.old_lines);
    std::filesystem::remove_all(sources_.path());
    std::filesystem::create_directory(sources_.path());
    add_sources(c.sources);
    const auto disk_before = set_run::snapshot(disks_.disk(1));
    std::vector<std::string> args = {"U", "A:"};
    args.insert(args.end(), static_cast<std::size_t>(c.specifications), "C:\\*.*");

    const pty::PlainRun plain = run(args, "\r");
    expect_error_report(plain, "32767");
    ASSERT_TRUE(pty::file_exists(on_disk(1, "DSPAN.$$$"))) << c.what;
    EXPECT_TRUE(pty::read_file(on_disk(1, "DSPAN.$$$")) == index) << c.what;
    EXPECT_TRUE(set_run::snapshot(disks_.disk(1)) == disk_before) << c.what;
  }
}

TEST_F(SetLimitsTest, LogModePastTheIndexLimitWritesNoIndex) {
  // One disk of 128 files read 256 times, a file's date changed each time, gives 32,768 lines.
  for (int i = 0; i < 128; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "D%04d.TXT", i);
    pty::write_file(on_disk(1, name), "x");
  }
  disks_.insert(1);
  const pty::PlainRun plain = run_changing({"L", "A:"}, "D0000.TXT", 256, "4M");
  expect_error_report(plain, "32767");
  EXPECT_FALSE(pty::file_exists(on_disk(1, "DSPAN.$$$")));
}

TEST_F(SetLimitsTest, NewSetThatWouldNeedADiskPast999StopsInsteadOfAskingForIt) {
  // A file of the user's fills the disk, which stays in the drive; BIG.TXT would fit an empty
  // one, but the full one is put in for every disk asked for.
  pty::write_file(on_disk(1, "KEEP.TXT"), std::string(100, 'k'));
  pty::write_file(source("BIG.TXT"), std::string(400, 'b'));
  disks_.insert(1);
  const pty::PlainRun plain = run({"N", "A:", "C:\\*.*"}, std::string(1001, '\r'), "512");
  expect_error_report(plain, "999");
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), std::vector<std::string>{"KEEP.TXT"});
}

TEST_F(SetLimitsTest, LogModeEndsAt999Disks) {
  pty::write_file(on_disk(1, "ONE.TXT"), "1");
  disks_.insert(1);
  const struct {
    std::string_view what;
    int reads;
    bool written;
  } cases[] = {
      {"Escape where disk 1000 would come", 999, true},
      {"a disk for number 1000", 1000, false},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(on_disk(1, "DSPAN.$$$"));
    const pty::PlainRun plain = run_changing({"L", "A:"}, "ONE.TXT", c.reads, "1M");
    if (c.written) {
      EXPECT_EQ(plain.status, 0) << c.what << plain.err;
      const std::vector<std::string> lines = set_run::index_lines(on_disk(1, "DSPAN.$$$"));
      ASSERT_EQ(lines.size(), 999u) << c.what;
      EXPECT_EQ(lines.back().substr(40), "999");
    } else {
      expect_error_report(plain, "999");
      EXPECT_FALSE(pty::file_exists(on_disk(1, "DSPAN.$$$"))) << c.what;
    }
  }
}

}  // namespace
