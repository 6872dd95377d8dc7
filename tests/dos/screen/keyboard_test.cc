/*
 * Checks how dos::key_read turns input bytes into key pairs, first from a fixed string of typed
 * bytes and then from a pseudo-terminal. With fixed input, running out must surface as a
 * ProgramEnd exception. On the pseudo-terminal, a typist thread writes to the master side while
 * the test thread sits in the key read, and the atomic waited_ tells the typist when to stop. What
 * the typist recorded in during_wait_ is read only after the join.
 */
#include "dos/screen/keyboard.h"
#include "dos/program_end.h"
#include "pty/test_support.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace {

std::pair<int, int> read_one_key() {
  const dos::Key key = dos::key_read();
  return {key.key, key.extended};
}

/// The end a key read gives when input runs out.
void expect_user_abort() {
  try {
    read_one_key();
    ADD_FAILURE() << "key_read returned at the end of input";
  } catch (const dos::ProgramEnd& end) {
    EXPECT_EQ(end.kind, dos::ProgramEnd::Kind::closing_message);
    EXPECT_EQ(end.text, "/DSPAN: User invoked abort");
    EXPECT_EQ(end.status, 0);
  }
}

TEST(KeyReadWithoutTerminal, EveryByteIsAKeyInOrder) {
  // The length is given because the string holds a NUL. Eleven bytes make ten keys: 00 and 3B
  // together form one extended key.
  test_support::TypedKeys input(std::string_view("dD\n\r\x1b[A\x03\0\x3b\xe9", 11));
  // LF and CR both arrive as 13, and ESC [ A stays three separate keys here.
  const std::pair<int, int> expected[] = {
      {'d', 0}, {'D', 0}, {13, 0}, {13, 0},   {27, 0},
      {'[', 0}, {'A', 0}, {3, 0},  {0, 0x3B}, {0xE9, 0},
  };
  for (const auto& key : expected)
    EXPECT_EQ(read_one_key(), key);
  expect_user_abort();
}

TEST(KeyReadWithoutTerminal, EndOfInputEndsTheRun) {
  {
    test_support::TypedKeys input("");
    expect_user_abort();
  }
  {
    // An extended key cut off before its scan code.
    test_support::TypedKeys input(std::string_view("\0", 1));
    expect_user_abort();
  }
}

/// Standard input on a pseudo-terminal whose other end the test types on.
class TerminalInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    redirect_.emplace(0, slave_);
  }
  void TearDown() override {
    redirect_.reset();
    close(slave_);
    close(master_);
  }

  termios modes() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }

  /// Once the wait has the terminal raw, types `bytes` until the wait is over; typing again
  /// covers a first key lost to the discarding of type-ahead.
  std::thread type_during_wait(std::string bytes) {
    return std::thread([this, bytes = std::move(bytes)] {
      // Testing waited_ as well ends the loop if the read returns without ever leaving canonical
      // mode, so the join cannot hang.
      while (!waited_ && (modes().c_lflag & ICANON))
        std::this_thread::yield();
      during_wait_ = modes();
      while (!waited_) {
        write(master_, bytes.data(), bytes.size());
        usleep(20000);
      }
    });
  }

  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> waited_{false};
  termios during_wait_{};
  std::optional<test_support::RedirectedFd> redirect_;
};

TEST_F(TerminalInput, RawOnlyDuringTheWaitWithTypeAheadDiscarded) {
  const termios before = modes();
  ASSERT_TRUE(before.c_lflag & ICANON);
  ASSERT_EQ(write(master_, "q", 1), 1);  // typed before the wait
  std::thread typist = type_during_wait("\x03");
  const std::pair<int, int> key = read_one_key();
  // Must come before the join, since the typist keeps typing until it sees this flag.
  waited_ = true;
  typist.join();
  EXPECT_EQ(key, std::make_pair(3, 0)) << "Ctrl-C is a key; the earlier q is dropped";
  // With ISIG off, byte 3 is delivered as input instead of raising an interrupt.
  EXPECT_EQ(during_wait_.c_lflag & (ECHO | ICANON | ISIG), 0u);
  EXPECT_EQ(during_wait_.c_iflag & (ICRNL | IXON), 0u);
  const termios after = modes();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST_F(TerminalInput, CursorKeysAndEnterArriveAsPcKeys) {
  const std::pair<std::string, std::pair<int, int>> cases[] = {
      {"\x1b[B", {0, 0x50}},
      {"\x1bOP", {0, 0x3B}},
      {"\r", {13, 0}},
  };
  for (const auto& [bytes, expected] : cases) {
    // Rearms the flag for a new typist; with it still true the thread would type nothing and the
    // read would get no key.
    waited_ = false;
    std::thread typist = type_during_wait(bytes);
    const std::pair<int, int> key = read_one_key();
    waited_ = true;
    typist.join();
    EXPECT_EQ(key, expected) << testing::PrintToString(bytes);
  }
}

}  // namespace
