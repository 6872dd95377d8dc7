// The program's entry as the user meets it: the real binary in a terminal and without one.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness/usage_golden.h"
#include "pty/pty_session.h"
#include "pty/temp_tree.h"

namespace {

using pty::Options;
using pty::PtySession;

// Sets the arguments and nothing else, so the same options serve a terminal run and a piped one.
Options dspan(std::vector<std::string> args) {
  Options options;
  options.args = std::move(args);
  return options;
}

// Quotes each argument so that an empty one still shows in a failure: {"x", "", "*.*"} gives dspan
// 'x' '' '*.*'.
std::string describe(const std::vector<std::string>& args) {
  std::string text = "dspan";
  for (const std::string& arg : args)
    text += " '" + arg + "'";
  return text;
}

// Either the frame's upper left corner or the title's version counts, so a window drawn only in
// part is noticed too. It reads the screen as it stands, so call it after the program has ended.
bool window_drawn(const PtySession& session) {
  const std::string screen = session.screen_text();
  return screen.find("╔") != std::string::npos || screen.find("ver920827") != std::string::npos;
}

// The empty list is a run with no arguments. "/?x" and "/HELP A: *.*" show that neither text after
// the switch nor further arguments change the outcome.
const std::vector<std::vector<std::string>> usage_commands = {
    {}, {"/help"}, {"/H"}, {"/h"}, {"/?"}, {"/?x"}, {"/HELP", "A:", "*.*"},
};

TEST(EntryOnTerminal, UsageTextThenEnd) {
  for (const auto& args : usage_commands) {
    SCOPED_TRACE(describe(args));
    PtySession session(dspan(args));
    const termios before = session.settings_at_start();
    // The wait must come before the screen checks, since only after the exit is the screen final.
    ASSERT_EQ(session.wait_exit(), 0);
    const std::vector<std::string> usage = usage_golden::lines();
    // Screen rows count from 1 and the golden lines from 0, so line i stands on row i + 1.
    for (std::size_t i = 0; i < usage.size(); ++i)
      EXPECT_EQ(session.row_text(static_cast<int>(i) + 1), usage[i]) << "row " << i + 1;
    EXPECT_EQ(session.row_text(static_cast<int>(usage.size()) + 1), "/DSPAN: $End");
    // The closing line ends with a line end: a usage text of 19 lines puts "$End" on row 20 and
    // leaves the cursor at the start of row 21.
    EXPECT_EQ(session.cursor(), std::make_pair(21, 1));
    EXPECT_FALSE(window_drawn(session));
    EXPECT_TRUE(session.cursor_visible());
    EXPECT_TRUE(pty::same_terminal_settings(before, session.terminal_settings()));
  }
}

TEST(EntryWithoutTerminal, UsageTextIsWrittenExactlyWithCrLf) {
  for (const auto& args : usage_commands) {
    SCOPED_TRACE(describe(args));
    pty::PlainRun run = pty::run_without_terminal(dspan(args), "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Exactly the text, CR LF after every line, and nothing drawn on a pipe.
    EXPECT_EQ(run.out, usage_golden::text() + "/DSPAN: $End\r\n");
  }
}

// Only the star that opens the first argument matters. A "/h" after it, which on its own would
// bring the usage text, is ignored.
const std::vector<std::vector<std::string>> hidden_commands = {
    {"*"},
    {"*.*", "A:", "*.*"},
    {"*", "/h"},
    {"*x", "A"},
};

TEST(EntryWithoutTerminal, HiddenMessageIsOneUnendedPrintableLine) {
  std::string first;
  for (const auto& args : hidden_commands) {
    SCOPED_TRACE(describe(args));
    pty::PlainRun run = pty::run_without_terminal(dspan(args), "");
    EXPECT_EQ(run.status, 99);
    EXPECT_EQ(run.err, "");
    // Control bytes are refused below, so these 65 bytes hold no CR or LF.
    EXPECT_EQ(run.out.size(), 65u) << run.out;
    // A fault in the unscrambling shows as control bytes or bytes of the scrambled form.
    for (unsigned char c : run.out)
      EXPECT_TRUE(c >= 0x20 && c != 0x7f) << "byte " << int(c) << " in " << run.out;
    EXPECT_EQ(run.out.find("/DSPAN"), std::string::npos);
    // The first command's text becomes the yardstick for the later ones; compared with itself it
    // passes trivially.
    if (first.empty())
      first = run.out;
    EXPECT_EQ(run.out, first) << "the same text whatever follows the star";
  }
}

TEST(EntryOnTerminal, HiddenMessageWithoutWindow) {
  for (const auto& args : hidden_commands) {
    SCOPED_TRACE(describe(args));
    PtySession session(dspan(args));
    const termios before = session.settings_at_start();
    ASSERT_EQ(session.wait_exit(), 99);
    EXPECT_FALSE(window_drawn(session));
    // The text stays on row 1 and no closing line follows it, so row 2 is blank and the cursor
    // never leaves the first row.
    EXPECT_EQ(session.row_text(2), "");
    EXPECT_EQ(session.cursor().first, 1) << "no line end after the text";
    EXPECT_TRUE(pty::same_terminal_settings(before, session.terminal_settings()));
  }
}

// A command refused before the window opens. The message carries no line end: the terminal test
// compares it with a whole row, the piped test appends CR LF itself.
struct EarlyEnd {
  std::vector<std::string> args;
  const char* message;
};
// A lone mode letter is too few arguments. Otherwise the second argument needs a colon in second
// place, so "AB:" fails though it has one. The destination is judged before the count: {"N", "A"}
// also lacks a file specification, yet the complaint is about the drive.
const EarlyEnd early_ends[] = {
    {{"N"}, "/DSPAN: Not enough arguments"},
    {{"u"}, "/DSPAN: Not enough arguments"},
    {{"L"}, "/DSPAN: Not enough arguments"},
    {{"N", "A", "*.*"}, "/DSPAN: Destination MUST contain drive info"},
    {{"N", "A"}, "/DSPAN: Destination MUST contain drive info"},
    {{"N", "\\TEMP", "*.*"}, "/DSPAN: Destination MUST contain drive info"},
    {{"U", "AB:", "*.*"}, "/DSPAN: Destination MUST contain drive info"},
    {{"L", "A"}, "/DSPAN: Destination MUST contain drive info"},
    {{"x", "", "*.*"}, "/DSPAN: Destination MUST contain drive info"},
};

TEST(EntryOnTerminal, EarlyEndsShowNoWindow) {
  for (const EarlyEnd& c : early_ends) {
    SCOPED_TRACE(describe(c.args));
    PtySession session(dspan(c.args));
    const termios before = session.settings_at_start();
    // A refused command still exits with 0, so only the message tells it from success.
    ASSERT_EQ(session.wait_exit(), 0);
    EXPECT_EQ(session.row_text(1), c.message);
    EXPECT_EQ(session.cursor(), std::make_pair(2, 1));
    EXPECT_FALSE(window_drawn(session));
    EXPECT_TRUE(session.cursor_visible());
    EXPECT_TRUE(pty::same_terminal_settings(before, session.terminal_settings()));
  }
}

TEST(EntryWithoutTerminal, EarlyEndsWriteOnlyTheirMessage) {
  for (const EarlyEnd& c : early_ends) {
    SCOPED_TRACE(describe(c.args));
    pty::PlainRun run = pty::run_without_terminal(dspan(c.args), "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string(c.message) + "\r\n");
    EXPECT_EQ(run.err, "");
  }
}

// Two arguments in mode N or U: the window comes first, then the complaint below it. Any letter
// but U and L makes a new set.
const std::vector<std::vector<std::string>> window_then_too_few = {
    {"N", "A:"}, {"n", "a:"}, {"U", "A:"}, {"update", "b:\\SUB"}, {"x", "C:\\TEMP"}, {"New", "1:"},
};

TEST(EntryOnTerminal, TwoArgumentsOpenTheWindowFirst) {
  for (const auto& args : window_then_too_few) {
    SCOPED_TRACE(describe(args));
    PtySession session(dspan(args));
    ASSERT_EQ(session.wait_exit(), 0);
    // The window's left edge is column 20; one border cell and eight blanks put the 22-character
    // title at column 29.
    EXPECT_EQ(session.text_at(5, 29, 22), "BelTor DSPAN ver920827");
    // The frame's bottom is row 19, so the complaint takes the first row below it.
    EXPECT_EQ(session.row_text(20), "/DSPAN: Not enough arguments");
    EXPECT_EQ(session.cursor(), std::make_pair(21, 1));
  }
}

TEST(EntryWithoutTerminal, WindowIsDrawnNowhereWithoutTerminal) {
  for (const auto& args : window_then_too_few) {
    SCOPED_TRACE(describe(args));
    pty::PlainRun run = pty::run_without_terminal(dspan(args), "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "/DSPAN: Not enough arguments\r\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST(EntryOnTerminal, ModeLNeedsNoFileSpecification) {
  const std::vector<std::vector<std::string>> commands = {
      {"L", "A:"}, {"l", "a:"}, {"L", "A:", "ignored.*"}, {"Log", "A:\\SUB"}};
  for (const auto& args : commands) {
    SCOPED_TRACE(describe(args));
    // A fresh directory for each command keeps files written by one run out of the next.
    pty::TempDir drive;
    pty::write_file(drive / "SUB/KEEP.TXT", "x");
    Options options = dspan(args);
    options.env = {{"DSPAN_DRIVE_A", drive.path()}};
    PtySession session(options);
    ASSERT_TRUE(session.wait_for_text("Please insert disk   1")) << session.screen_text();
    // Row 20 is where the complaint would stand; here the prompt box has taken it.
    EXPECT_EQ(session.row_text(20).find("Not enough arguments"), std::string::npos);
    // A key typed before the wait starts is dropped as type-ahead.
    ASSERT_TRUE(session.wait_for_key_wait()) << session.screen_text();
    session.send("\x1b");
    EXPECT_EQ(session.wait_exit(), 0);
  }
}

}  // namespace
