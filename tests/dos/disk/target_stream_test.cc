// The copy target gathers pieces in a stream buffer: what reaches the file, and when a full disk
// shows.

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "dos/disk/key_wait.h"
#include "dos/disk/target.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

/// Bytes that differ from one position to the next, so a piece out of place shows.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return bytes;
}

std::span<const std::byte> bytes_of(std::string_view text) {
  return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

/// Drive G on a fresh temporary directory.
class TargetStream : public ::testing::Test {
 protected:
  pty::TempDir dir_;
  test_support::ScopedEnv drive_{"DSPAN_DRIVE_G", dir_.path()};
  test_support::ScopedEnv no_size_{"DSPAN_DRIVE_G_SIZE", std::nullopt};
};

TEST_F(TargetStream, PiecesOfEverySizeReachTheFileInOrder) {
  struct Case {
    const char* what;
    std::vector<std::size_t> pieces;
  };
  const Case cases[] = {
      {"the copier's pieces",
       {30720, 30720, 30720, 30720, 30720, 30720, 30720, 30720, 30720, 7840}},
      {"an empty piece between", {100, 0, 200}},
      {"a piece larger than the stream buffer after buffered bytes", {3000, 1 << 20, 5}},
      {"pieces that end exactly on the stream buffer", {128 * 1024, 128 * 1024, 1}},
      {"one byte", {1}},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    std::size_t total = 0;
    for (const std::size_t piece : c.pieces)
      total += piece;
    const std::string content = pattern(total);
    ASSERT_TRUE(dos::target_open("G:\\COPY.BIN").ok()) << c.what;
    std::size_t at = 0;
    for (const std::size_t piece : c.pieces) {
      EXPECT_EQ(dos::target_write(bytes_of(std::string_view(content).substr(at, piece))), piece)
          << c.what;
      at += piece;
    }
    ASSERT_EQ(dos::target_close({1992, 8, 27, 9, 5}), 0) << c.what;
    EXPECT_TRUE(pty::read_file(dir_ / "COPY.BIN") == content) << c.what;
  }
}

TEST_F(TargetStream, BytesStillBufferedDoNotUndoTheStamp) {
  ASSERT_TRUE(dos::target_open("G:\\STAMPED.BIN").ok());
  ASSERT_EQ(dos::target_write(bytes_of(pattern(30720))), 30720u);
  ASSERT_EQ(dos::target_close({1992, 8, 27, 9, 5}), 0);
  const pty::LocalTime stamped = pty::mtime(dir_ / "STAMPED.BIN");
  EXPECT_EQ(stamped.year, 1992);
  EXPECT_EQ(stamped.hour, 9);
  EXPECT_EQ(stamped.minute, 5);
  EXPECT_EQ(stamped.second, 0);
}

TEST_F(TargetStream, OpeningTheNextTargetDiscardsTheLastOneNeverClosed) {
  // A target never closed was never checked whole: it must not take its name.
  const std::string first = pattern(5000);
  ASSERT_TRUE(dos::target_open("G:\\FIRST.BIN").ok());
  ASSERT_EQ(dos::target_write(bytes_of(first)), first.size());
  ASSERT_TRUE(dos::target_open("G:\\SECOND.BIN").ok());
  ASSERT_EQ(dos::target_write(bytes_of("second")), 6u);
  ASSERT_EQ(dos::target_close({0, 0, 0, 0, 0}), 0);
  EXPECT_EQ(pty::list_dir(dir_.path()), std::vector<std::string>{"SECOND.BIN"});
  EXPECT_EQ(pty::read_file(dir_ / "SECOND.BIN"), "second");
}

/// Whether any descriptor of this process is on a file in `directory` that has no name left.
bool holds_a_dropped_file_in(const std::string& directory) {
  for (const std::string& fd : pty::list_dir("/proc/self/fd")) {
    char target[4096];
    const ssize_t length = ::readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1);
    if (length <= 0)
      continue;
    const std::string_view named(target, static_cast<std::size_t>(length));
    if (named.starts_with(directory + "/") && named.ends_with(" (deleted)"))
      return true;
  }
  return false;
}

TEST_F(TargetStream, ALargeCopyDroppedAtItsCloseIsHeldByNothing) {
  // A large copy is put on its disk in the background as it closes; one dropped then (its name
  // was taken meanwhile) must give its room back at once, for the next measure of the disk.
  const std::string content = pattern(std::size_t{3} << 20);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(dos::target_open_new("G:\\BIG.BIN").ok());
    ASSERT_EQ(dos::target_write(bytes_of(content)), content.size());
    pty::write_file(dir_ / "BIG.BIN", "theirs");
    EXPECT_FALSE(dos::target_close({0, 0, 0, 0, 0}).ok());
    EXPECT_FALSE(holds_a_dropped_file_in(dir_.path()));
    EXPECT_EQ(pty::read_file(dir_ / "BIG.BIN"), "theirs");
    ::unlink((dir_ / "BIG.BIN").c_str());
  }
}

/// Drive T on a tmpfs of 300 KB, when this process may mount one.
class FullFilesystem : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::after_key_wait();
    if (geteuid() != 0)
      GTEST_SKIP() << "mounting a small tmpfs needs root";
    if (mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=300k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_)
      umount2(dir_.path().c_str(), MNT_DETACH);
  }

  pty::TempDir dir_;
  bool mounted_ = false;
  test_support::ScopedEnv drive_{"DSPAN_DRIVE_T", dir_.path()};
  test_support::ScopedEnv no_size_{"DSPAN_DRIVE_T_SIZE", std::nullopt};
};

TEST_F(FullFilesystem, ACopyInPiecesThatDoesNotFitIsReportedShort) {
  const std::string piece = pattern(30720);
  constexpr int pieces = 20;  // 600 KB for 300 KB of room
  ASSERT_TRUE(dos::target_open("T:\\BIG.BIN").ok());
  int first_refused = -1;
  for (int i = 0; i < pieces; ++i) {
    const std::size_t count = dos::target_write(bytes_of(piece));
    if (count < piece.size() && first_refused < 0)
      first_refused = i;
    if (first_refused >= 0 && i > first_refused) {
      EXPECT_EQ(count, 0u) << "piece " << i << " after a refused one";
    }
  }
  const dos::Status closed = dos::target_close({0, 0, 0, 0, 0});
  // Whether the shortfall showed in the counts or only when the close found it, the copy never
  // takes its name and leaves nothing of itself behind.
  EXPECT_FALSE(closed.ok());
  EXPECT_EQ(pty::list_dir(dir_.path()), std::vector<std::string>{});
}

}  // namespace
