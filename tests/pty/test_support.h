#ifndef DSPAN_TESTS_PTY_TEST_SUPPORT_H_
#define DSPAN_TESTS_PTY_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dos/program_end.h"
#include "dos/screen/text_screen.h"

// What the tests of several areas need alike: the process's environment and standard streams
// swapped for the length of a scope, the ends of a run, and the virtual screen read back.
namespace test_support {

/// Sets (or, with no value, unsets) an environment variable for the life of the object and gives
/// the old value back afterwards. A change of TZ, or of a drive's variable, takes effect at once.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

/// File times in the tests are read and set in the same zone the program runs in.
void use_utc();

/// Points descriptor `fd` at `replacement` for the life of the object, then gives it its old
/// file back. What the standard streams hold is flushed before each change, to where it was
/// written.
class RedirectedFd {
 public:
  RedirectedFd(int fd, int replacement);
  ~RedirectedFd();
  RedirectedFd(const RedirectedFd&) = delete;
  RedirectedFd& operator=(const RedirectedFd&) = delete;

 private:
  int fd_;
  int saved_;
};

/// A temporary file that catches what is written to descriptor `fd` until text() is first
/// called or the object ends.
class CapturedFd {
 public:
  explicit CapturedFd(int fd);
  ~CapturedFd();
  CapturedFd(const CapturedFd&) = delete;
  CapturedFd& operator=(const CapturedFd&) = delete;

  /// Everything written so far. The descriptor is given back first, so that what the test
  /// reports afterwards shows.
  std::string text();

 private:
  int file_;
  std::optional<RedirectedFd> redirect_;
};

/// Standard input replaced by a pipe holding `bytes` and then its end, for as long as it lives.
/// Without a terminal every byte is one key, so this is how a test types.
class TypedKeys {
 public:
  explicit TypedKeys(std::string_view bytes);
  ~TypedKeys();
  TypedKeys(const TypedKeys&) = delete;
  TypedKeys& operator=(const TypedKeys&) = delete;

  /// The keys nobody read; reading them takes them.
  std::string left();

 private:
  int keys_;
  std::optional<RedirectedFd> redirect_;
};

/// How `run` ended the program, or nothing when it came back.
inline std::optional<dos::ProgramEnd> ending_of(const std::function<void()>& run) {
  try {
    run();
  } catch (const dos::ProgramEnd& end) {
    return end;
  }
  return std::nullopt;
}

/// The end `run` makes of the program; fails the test when it comes back instead.
inline dos::ProgramEnd end_of(const std::function<void()>& run) {
  if (std::optional<dos::ProgramEnd> end = ending_of(run))
    return *end;
  ADD_FAILURE() << "the run went on";
  return {dos::ProgramEnd::Kind::plain_exit, "", -1};
}

/// Checks that `end` is an error report: status 1 and a text starting "dspan: ".
inline void expect_error_report(const dos::ProgramEnd& end) {
  EXPECT_EQ(end.kind, dos::ProgramEnd::Kind::error_report);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.text.rfind("dspan: ", 0), 0u) << end.text;
}

/// Checks that `end` is the closing `message` with status 0.
inline void expect_closing_message(const dos::ProgramEnd& end, std::string_view message) {
  EXPECT_EQ(end.kind, dos::ProgramEnd::Kind::closing_message);
  EXPECT_EQ(end.text, message);
  EXPECT_EQ(end.status, 0);
}

/// The characters of `count` cells of `row` of the virtual screen from `column` on.
inline std::string cells_text(int row, int column, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text.push_back(static_cast<char>(dos::text_screen().at(row, column + i).character));
  return text;
}

/// True when every one of `count` cells of `row` from `column` on has `attribute`.
inline bool cells_in(int row, int column, int count, std::uint8_t attribute) {
  for (int i = 0; i < count; ++i) {
    if (dos::text_screen().at(row, column + i).attribute != attribute)
      return false;
  }
  return true;
}

/// The characters of rows `first_row` to `last_row`, columns `first_column` to `last_column`,
/// read row after row into one string.
inline std::string block_text(int first_row, int last_row, int first_column, int last_column) {
  std::string text;
  for (int row = first_row; row <= last_row; ++row)
    text += cells_text(row, first_column, last_column - first_column + 1);
  return text;
}

/// The window's message area (rows 7 to 18, columns 21 to 58) as the 38-column lines were
/// composed.
inline std::string message_area() {
  return block_text(7, 18, 21, 58);
}

/// The prompt box rows (20 to 23) across the whole screen.
inline std::string prompt_rows() {
  return block_text(20, 23, 1, dos::screen_columns);
}

/// A 40-column frame row: `left`, 38 × `fill`, `right`, as code page 437 bytes.
inline std::string frame_row(unsigned char left, unsigned char fill, unsigned char right) {
  return std::string(1, static_cast<char>(left)) + std::string(38, static_cast<char>(fill)) +
         std::string(1, static_cast<char>(right));
}

/// A side row holding `text` (blank-padded) between its two borders.
inline std::string side_row_with(const std::string& text) {
  std::string row = frame_row(0xBA, ' ', 0xBA);
  row.replace(1, text.size(), text);
  return row;
}

}  // namespace test_support

#endif  // DSPAN_TESTS_PTY_TEST_SUPPORT_H_
