#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pty/pty_session.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

constexpr std::string_view escape = "\x1b";
constexpr std::string_view enter = "\r";
constexpr std::string_view prompt_text = "Please insert disk ";

/// The disk the prompt box asks for, 0 when no disk prompt shows.
int prompt_number(const pty::PtySession& session) {
  for (int row = 20; row <= 25; ++row) {
    const std::string text = session.row_text(row);
    const std::size_t at = text.find(prompt_text);
    if (at != std::string::npos) {
      return std::atoi(text.c_str() + at + prompt_text.size());
    }
  }
  return 0;
}

/// Answers each disk prompt of the run by inserting the disk it asks for, as long as every
/// prompt asks for a later disk than the one before; then waits for the end.
int insert_every_disk_asked_for(pty::PtySession& session, pty::DiskSet& disks) {
  int answered = 0;
  for (;;) {
    int asked = 0;
    const bool prompted = session.wait_until([&](const pty::PtySession& shown) {
      asked = prompt_number(shown);
      return asked > answered;
    });
    if (!prompted || !session.wait_for_key_wait()) {
      break;
    }
    disks.insert(asked);
    session.send(enter);
    answered = asked;
  }
  return session.wait_exit();
}

pty::Options run_options(std::vector<std::string> args,
                         std::vector<std::pair<std::string, std::string>> env) {
  pty::Options options;
  options.args = std::move(args);
  options.env = std::move(env);
  return options;
}

/// Reads disks 1 to `last` in log mode and ends with `last` in the drive.
int rebuild_index(pty::DiskSet& disks, int last) {
  pty::PtySession session(run_options({"L", "A:"}, {{"DSPAN_DRIVE_A", disks.drive_root()}}));
  for (int disk = 1; disk <= last + 1; ++disk) {
    const bool prompted = session.wait_until(
        [disk](const pty::PtySession& shown) { return prompt_number(shown) == disk; });
    if (!prompted || !session.wait_for_key_wait()) {
      return -1;
    }
    disks.insert(std::min(disk, last));
    session.send(disk <= last ? enter : escape);
  }
  return session.wait_exit();
}

std::vector<std::string> sorted_lines(const std::string& index) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < index.size();) {
    const std::size_t end = index.find("\r\n", at);
    lines.push_back(index.substr(at, end - at));
    at = end == std::string::npos ? index.size() : end + 2;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A set made, its index lost, rebuilt from the disks, and the rebuilt index good enough for an
// update.
TEST(SetCycle, IndexRebuiltFromTheDisksCarriesAnUpdate) {
  test_support::use_utc();
  pty::TempDir sources;
  pty::write_sized_file(sources / "A.TXT", 600, 1);
  pty::write_sized_file(sources / "B.TXT", 400, 2);
  pty::write_sized_file(sources / "C.TXT", 300, 3);
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
    pty::set_mtime(sources / name, {1992, 8, 27, 9, 5, 0});
  }
  pty::DiskSet disks(3);
  // Three 512-byte clusters a disk: A and B fill disk 1, C and the index go on disk 2.
  const std::vector<std::pair<std::string, std::string>> env = {
      {"DSPAN_DRIVE_A", disks.drive_root()},
      {"DSPAN_DRIVE_A_SIZE", "1536"},
      {"DSPAN_DRIVE_C", sources.path()},
  };

  pty::PtySession make(run_options({"N", "A:", "C:\\*.*"}, env));
  ASSERT_EQ(insert_every_disk_asked_for(make, disks), 0) << make.output();
  const std::string made_index = pty::read_file(disks.disk(2) + "/DSPAN.$$$");
  ASSERT_EQ(made_index.size(), 3u * 45) << made_index;

  ASSERT_EQ(std::remove((disks.disk(2) + "/DSPAN.$$$").c_str()), 0);
  ASSERT_EQ(rebuild_index(disks, 2), 0);
  EXPECT_EQ(pty::read_file(disks.disk(2) + "/DSPAN.$$$"), made_index);

  pty::write_sized_file(sources / "D.TXT", 200, 4);
  pty::set_mtime(sources / "D.TXT", {1993, 1, 2, 3, 4, 0});
  pty::PtySession update(run_options({"U", "A:", "C:\\*.*"}, env));
  ASSERT_TRUE(update.wait_for_text("UPDATE mode selected")) << update.output();
  ASSERT_TRUE(update.wait_for_key_wait());
  disks.insert(2);
  update.send(enter);
  ASSERT_EQ(insert_every_disk_asked_for(update, disks), 0) << update.output();

  const std::string updated_index = pty::read_file(disks.disk(2) + "/DSPAN.$$$");
  EXPECT_EQ(updated_index.size(), 4u * 45) << updated_index;
  EXPECT_TRUE(pty::file_exists(disks.disk(2) + "/D.TXT"));
  EXPECT_FALSE(pty::file_exists(disks.disk(1) + "/DSPAN.$$$"));
  // The set the update left, read back from its disks, is the set its index describes.
  ASSERT_EQ(rebuild_index(disks, 2), 0);
  EXPECT_EQ(sorted_lines(pty::read_file(disks.disk(2) + "/DSPAN.$$$")),
            sorted_lines(updated_index));
}

}  // namespace
