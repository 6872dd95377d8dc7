/*
 * Tests the scope helpers on the process's own environment and standard descriptors. Each swap is
 * made inside a block, checked there, and checked again once it has ended. The capture test puts a
 * pipe under standard output first, so that it can read what got past the capture.
 */
#include "pty/test_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = ::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

TEST(ScopedEnv, GivesBackWhatWasThereBefore) {
  const struct {
    std::optional<std::string> before;
    std::optional<std::string> during;
  } cases[] = {
      {std::nullopt, "set"},
      {"old", "new"},
      {"old", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  constexpr const char* name = "DSPAN_TEST_SUPPORT_VARIABLE";
  for (const auto& c : cases) {
    // Sets up the starting state, present or absent, that the inner object must bring back.
    const test_support::ScopedEnv outer(name, c.before);
    {
      const test_support::ScopedEnv inner(name, c.during);
      EXPECT_EQ(variable(name), c.during);
    }
    EXPECT_EQ(variable(name), c.before);
  }
  EXPECT_EQ(variable(name), std::nullopt);
}

TEST(CapturedFd, CatchesBufferedAndRawWritesThenGivesTheDescriptorBack) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    const test_support::RedirectedFd out(STDOUT_FILENO, ends[1]);
    // Standard output is a pipe here, so this text stays in the stdio buffer until CapturedFd
    // flushes it; it must reach the pipe and not the capture.
    std::printf("left in the buffer before; ");
    test_support::CapturedFd captured(STDOUT_FILENO);
    ASSERT_EQ(::write(STDOUT_FILENO, "raw, ", 5), 5);
    std::printf("buffered");
    EXPECT_EQ(captured.text(), "raw, buffered");
    std::printf("after");
    std::fflush(stdout);
  }
  ::close(ends[1]);
  // No write end is open any more, so the loop below ends instead of waiting for more.
  std::string reached;
  char buffer[64];
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
    reached.append(buffer, static_cast<std::size_t>(got));
  ::close(ends[0]);
  EXPECT_EQ(reached, "left in the buffer before; after");
}

TEST(TypedKeys, FeedsStandardInputAndKeepsWhatWasNotRead) {
  {
    // The length of 6 keeps the zero byte, which has to pass as a key like the others.
    test_support::TypedKeys keys(std::string("abc\0d\x1b", 6));
    char first[2] = {};
    ASSERT_EQ(::read(STDIN_FILENO, first, 2), 2);
    EXPECT_EQ(std::string(first, 2), "ab");
    EXPECT_EQ(keys.left(), std::string("c\0d\x1b", 4));
    // left() took the remaining keys, so nothing is there the second time.
    EXPECT_EQ(keys.left(), "");
  }
  {
    test_support::TypedKeys none("");
    char byte = 0;
    EXPECT_EQ(::read(STDIN_FILENO, &byte, 1), 0) << "no keys is the end of input at once";
  }
}

TEST(ProgramEnds, EndingOfTellsAnEndFromAReturn) {
  // A plain return gives an empty optional; only a thrown ProgramEnd fills it.
  EXPECT_FALSE(test_support::ending_of([] {}).has_value());
  const std::optional<dos::ProgramEnd> end = test_support::ending_of([] {
    throw dos::ProgramEnd{dos::ProgramEnd::Kind::error_report, "dspan: x", 1};
  });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->kind, dos::ProgramEnd::Kind::error_report);
  EXPECT_EQ(end->text, "dspan: x");
}

}  // namespace
