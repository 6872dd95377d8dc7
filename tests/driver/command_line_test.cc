#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dos/program_end.h"
#include "dos/screen/text_screen.h"
#include "driver/session_state.h"
#include "harness/usage_golden.h"
#include "pty/test_support.h"

namespace {

using test_support::CapturedFd;
using test_support::cells_text;
using test_support::TypedKeys;

constexpr std::string_view end_message = "/DSPAN: $End";
constexpr std::string_view no_drive = "/DSPAN: Destination MUST contain drive info";
constexpr std::string_view too_few = "/DSPAN: Not enough arguments";
// A file specification that matches nothing, so a session handed over gathers no files.
constexpr std::string_view nothing = "/nonexistent-dspan-test-dir/*.*";
/// A drive root that is not there: a drive with no disk in it. The drive is claimed by its root,
/// so each test process names its own, or two tests run side by side would find the drive in use.
std::string no_folder() {
  return "/nonexistent-dspan-test-dir-" + std::to_string(::getpid());
}

/// What a run of the command line did: its end, its standard output and its state after.
struct RunResult {
  dos::ProgramEnd end;
  std::string output;
  std::unique_ptr<SessionState> state;  ///< where it was made: its run context never moves
  // Read from the screen cells after the run, not from the captured output.
  bool window_drawn = false;
};

RunResult run_with(const std::vector<std::string>& arguments) {
  dos::screen_set_mode(3, 80);
  dos::screen_clear(0x07);
  RunResult result{
      {dos::ProgramEnd::Kind::plain_exit, "", -1}, "", std::make_unique<SessionState>(), false};
  result.state->arguments = arguments;
  result.state->moved.files = 5;
  result.state->moved.bytes = 123456;
  result.state->resume_disk = 7;
  // No key will come: a run that reaches a prompt ends there as at end of input.
  TypedKeys no_keys("");
  CapturedFd output(STDOUT_FILENO);
  try {
    run_command_line(*result.state);
  } catch (const dos::ProgramEnd& end) {
    result.end = end;
  }
  result.output = output.text();
  result.window_drawn = cells_text(4, 20, 1) == "\xC9";
  return result;
}

TEST(UsageText, IsTheNineteenRowsWithCrLf) {
  EXPECT_EQ(usage_text(), usage_golden::text());
  // The columns line up: N, U, L, ex: and Note: in column 15; mode, dest, file in column 8.
  std::vector<std::string> lines;
  std::string_view rest = usage_text();
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    // The last row needs its CR LF too. Past a failed find, npos + 2 would wrap to 1 and the loop
    // would go on cutting the text in the wrong places.
    ASSERT_NE(end, std::string_view::npos);
    lines.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 2);
  }
  // The table below reaches row 11, so a shorter text has to stop the test before it is indexed.
  ASSERT_EQ(lines.size(), 19u);
  struct Word {
    // Row and column count from 1: {4, 15, "N ="} compares the three characters at offset 14 of
    // lines[3].
    int row;
    std::size_t column;
    std::string_view text;
  } words[] = {{4, 15, "N ="},    {5, 15, "U ="}, {6, 15, "L ="}, {8, 15, "ex:"}, {10, 15, "ex:"},
               {11, 15, "Note:"}, {4, 8, "mode"}, {7, 8, "dest"}, {9, 8, "file"}};
  for (const Word& word : words) {
    EXPECT_EQ(lines[word.row - 1].substr(word.column - 1, word.text.size()), word.text) << word.row;
  }
}

TEST(HiddenMessage, IsSixtyFiveCharactersStoredScrambled) {
  const std::string text = hidden_message();
  ASSERT_EQ(text.size(), 65u);
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
  const std::span<const unsigned char> stored = hidden_message_stored();
  // Both sequences are indexed together below, so unequal lengths must end the test first.
  ASSERT_EQ(stored.size(), text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    EXPECT_NE(stored[i], static_cast<unsigned char>(text[i])) << i;
    // One fixed byte for the whole text.
    EXPECT_EQ(stored[i] ^ static_cast<unsigned char>(text[i]),
              stored[0] ^ static_cast<unsigned char>(text[0]))
        << i;
  }
  // The plain text is nowhere in the program: not in its data, not in its code.
  std::ifstream program("/proc/self/exe", std::ios::binary);
  // The file searched is this test program itself. The message must therefore never be spelled out
  // in a test, even as an expected value, or the search would find it.
  ASSERT_TRUE(program);
  std::ostringstream image_bytes;
  image_bytes << program.rdbuf();
  const std::string image = image_bytes.str();
  // The search does find the program's plain texts, the usage text among them.
  ASSERT_NE(image.find(usage_text().substr(0, 40)), std::string::npos);
  EXPECT_EQ(image.find(text), std::string::npos);
  // The opening 16 characters are searched for on their own as well, which also catches a text
  // stored in pieces of at least that length.
  EXPECT_EQ(image.find(text.substr(0, 16)), std::string::npos);
}

TEST(CommandLine, UsageWhenAskedOrWithNoArgument) {
  const std::vector<std::string> cases[] = {
      {}, {"/H"}, {"/h"}, {"/?"}, {"/HELP"}, {"/hx", "A:", "x"}, {"/?x"}, {"/H", "nocolon"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments.empty() ? "(none)" : arguments[0]);
    const RunResult r = run_with(arguments);
    EXPECT_EQ(r.end.kind, dos::ProgramEnd::Kind::closing_message);
    EXPECT_EQ(r.end.text, end_message);
    EXPECT_EQ(r.end.status, 0);
    EXPECT_EQ(r.output, usage_text());
    EXPECT_FALSE(r.window_drawn);
    EXPECT_EQ(r.state->run.window.message_row, 0);
  }
}

TEST(CommandLine, SessionCountersStartAfresh) {
  const RunResult r = run_with({});
  EXPECT_EQ(r.state->moved.files, 0);
  EXPECT_EQ(r.state->moved.bytes, 0);
  EXPECT_EQ(r.state->resume_disk, 1);
}

TEST(CommandLine, StarShowsTheHiddenMessageBeforeAnythingElse) {
  const std::vector<std::string> cases[] = {
      {"*"}, {"*.*"}, {"*", "A:", "x"}, {"*/H"}, {"*", "nocolon"}};
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments[0]);
    const RunResult r = run_with(arguments);
    EXPECT_EQ(r.end.kind, dos::ProgramEnd::Kind::plain_exit);
    EXPECT_EQ(r.end.status, 99);
    EXPECT_EQ(r.output, hidden_message());
    EXPECT_FALSE(r.window_drawn);
  }
}

TEST(CommandLine, EndsWithAClosingMessageOnAFaultyCommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::string_view message;
    bool window;
  } cases[] = {
      {{"N"}, too_few, false},
      {{"L"}, too_few, false},
      {{""}, too_few, false},
      {{"H"}, too_few, false},
      {{"N", "A:"}, too_few, true},
      {{"U", "b:\\SUB"}, too_few, true},
      {{"N", "A", "*.*"}, no_drive, false},
      {{"N", "\\TEMP", "*.*"}, no_drive, false},
      {{"N", "", "*.*"}, no_drive, false},
      {{"", "", ""}, no_drive, false},
      {{"L", "A"}, no_drive, false},
      {{"U", "AB:", "*.*"}, no_drive, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " / " + std::to_string(c.arguments.size()));
    const RunResult r = run_with(c.arguments);
    EXPECT_EQ(r.end.kind, dos::ProgramEnd::Kind::closing_message);
    EXPECT_EQ(r.end.text, c.message);
    EXPECT_EQ(r.end.status, 0);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.window_drawn, c.window);
    if (c.window) {
      EXPECT_EQ(cells_text(5, 29, 22), window_title);
      EXPECT_EQ(r.state->run.window.left_column, 20);
    }
  }
}

TEST(CommandLine, LogModeNeedsNoFileSpecification) {
  const test_support::ScopedEnv no_disk_in_a("DSPAN_DRIVE_A", no_folder());
  for (const char* letter : {"L", "l", "Log"}) {
    SCOPED_TRACE(letter);
    const RunResult r = run_with({letter, "a:\\SET"});
    EXPECT_TRUE(r.window_drawn);
    EXPECT_EQ(cells_text(5, 29, 22), window_title);
    EXPECT_EQ(r.state->run.destination, "a:\\SET");
    // Log mode took over: the command line's own ends are not what stopped the run.
    EXPECT_NE(r.end.text, too_few);
    EXPECT_NE(r.end.text, no_drive);
    EXPECT_NE(r.end.text, end_message);
  }
}

TEST(CommandLine, ModeLetterDestinationAndDriveHandedToTheSession) {
  struct Case {
    std::vector<std::string> arguments;
    bool new_set;
    int drive;
  } cases[] = {
      {{"N", "A:", std::string(nothing)}, true, 1},
      {{"x", "A:", std::string(nothing)}, true, 1},
      {{"New", "c:\\TEMP", std::string(nothing)}, true, 3},
      {{"n", "z:", std::string(nothing), "more"}, true, 26},
      {{"update", "A:", std::string(nothing)}, false, 1},
      {{"U", "b:\\SUB", std::string(nothing)}, false, 2},
      {{"N", "1:", std::string(nothing)}, true, ('1' & ~0x20) - 64},
      {{"N", "\xE1:", std::string(nothing)}, true, (0xE1 & ~0x20) - 64},
  };
  // No disk is in any drive, so a session that gets as far as a disk can write nothing anywhere.
  const test_support::ScopedEnv no_a("DSPAN_DRIVE_A", no_folder());
  const test_support::ScopedEnv no_b("DSPAN_DRIVE_B", no_folder());
  const test_support::ScopedEnv no_c("DSPAN_DRIVE_C", no_folder());
  const test_support::ScopedEnv no_z("DSPAN_DRIVE_Z", no_folder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    const RunResult r = run_with(c.arguments);
    EXPECT_EQ(r.state->new_set, c.new_set);
    EXPECT_EQ(r.state->run.destination, c.arguments[1]);
    EXPECT_EQ(r.state->run.drive, c.drive);
    EXPECT_TRUE(r.window_drawn);
    EXPECT_NE(r.end.text, too_few);
    EXPECT_NE(r.end.text, no_drive);
  }
}

}  // namespace
