// The framed window and the key waits as the user meets them: the real binary in a terminal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty/pty_session.h"
#include "pty/temp_tree.h"

namespace {

using pty::CellView;
using pty::Options;
using pty::PtySession;

/// How a class of cells looks on the terminal.
struct Look {
  // Compared directly with the cell's value; the monochrome case expects -1 for both colours.
  int foreground;
  int background;
  bool bold;
};

// Uses EXPECT throughout, so one wrong cell does not stop a sweep over the screen. Reverse video
// must be off in every look, which is why Look has no field for it.
void expect_look(const PtySession& session, int row, int column, const Look& look,
                 const char* what) {
  const CellView cell = session.cell(row, column);
  EXPECT_EQ(cell.foreground, look.foreground) << what << " at " << row << "," << column;
  EXPECT_EQ(cell.background, look.background) << what << " at " << row << "," << column;
  EXPECT_EQ(cell.bold, look.bold) << what << " at " << row << "," << column;
  EXPECT_FALSE(cell.reverse) << what << " at " << row << "," << column;
}

/// The frame's glyphs on `row` from column `left`, 40 cells.
std::string frame_row(int row) {
  // One glyph, 38 fills and one glyph make 40 cells. The glyphs take several bytes each in UTF-8,
  // so the fill is appended as a string and not repeated as a char.
  auto line = [](const char* first, const char* fill, const char* last) {
    std::string text = first;
    for (int i = 0; i < 38; ++i)
      text += fill;
    return text + last;
  };
  if (row == 4)
    return line("╔", "═", "╗");
  if (row == 6)
    return line("╟", "─", "╢");
  if (row == 19)
    return line("╚", "═", "╝");
  // Every other row gets blank insides, row 5 included, so a caller has to check the title row
  // separately.
  return line("║", " ", "║");
}

struct WindowCase {
  const char* name;
  int columns;
  const char* environment;  ///< set in the shell before the program starts
  // The window's first column, counted from 1: 20 on the 80 and 120 column terminals, 1 on the 60
  // column one.
  int left;
  Look frame;
  Look title;
  Look background;
};

// An empty NO_COLOR leaves the colours on; only a value turns them off, and then bold alone sets
// the frame apart.
const WindowCase window_cases[] = {
    {"colour 80", 80, "", 20, {11, 4, false}, {7, 4, false}, {15, 0, false}},
    {"colour 60", 60, "", 1, {11, 4, false}, {7, 4, false}, {15, 0, false}},
    {"colour 120", 120, "", 20, {11, 4, false}, {7, 4, false}, {15, 0, false}},
    {"empty NO_COLOR", 80, "NO_COLOR=", 20, {11, 4, false}, {7, 4, false}, {15, 0, false}},
    {"monochrome", 80, "NO_COLOR=1", 20, {-1, -1, true}, {-1, -1, false}, {-1, -1, false}},
};

/// Runs `dspan N A:` on a terminal first filled with other text, which the window must clear.
Options on_full_terminal(const WindowCase& c) {
  Options options;
  options.binary = "/bin/sh";
  options.columns = c.columns;
  // The shell writes 24 rows of J with line ends and a 25th without one, since a last line end
  // would scroll the screen. In the script $0 is the program and $1 the width. The environment
  // text stands before exec as an assignment, and exec lets the program take the shell's place, so
  // the exit status seen is the program's own. With no file specification the run ends by itself
  // once the window is drawn.
  options.args = {"-c",
                  "row=$(printf '%*s' \"$1\" '' | tr ' ' J); i=1; "
                  "while [ $i -lt 25 ]; do printf '%s\\r\\n' \"$row\"; i=$((i+1)); done; "
                  "printf '%s' \"$row\"; " +
                      std::string(c.environment) + " exec \"$0\" N A:",
                  pty::dspan_binary(), std::to_string(c.columns)};
  return options;
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const WindowCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowOnTerminal : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowOnTerminal, FrameTitleColoursAndTheEnd) {
  const WindowCase& c = GetParam();
  PtySession session(on_full_terminal(c));
  const termios before = session.settings_at_start();
  ASSERT_EQ(session.wait_exit(), 0);
  const int right = c.left + 39;
  // On 120 columns only the first 80 are compared; on 60 the sweep stops at the terminal's edge.
  const int shown_columns = c.columns < 80 ? c.columns : 80;

  for (int row = 4; row <= 19; ++row) {
    // The title row does not match frame_row, so it is compared on its own below.
    if (row != 5) {
      EXPECT_EQ(session.text_at(row, c.left, 40), frame_row(row)) << "row " << row;
    }
  }
  const std::string eight(8, ' ');
  EXPECT_EQ(session.text_at(5, c.left, 40), "║" + eight + "BelTor DSPAN ver920827" + eight + "║");
  EXPECT_EQ(session.row_text(20), "/DSPAN: Not enough arguments");
  // No text expected on this screen contains a J, so one left anywhere means the filling was not
  // cleared.
  EXPECT_EQ(session.screen_text().find('J'), std::string::npos) << session.screen_text();

  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= shown_columns; ++column) {
      const bool in_window = row >= 4 && row <= 19 && column >= c.left && column <= right;
      // Also true for cells outside the window, such as column 1 of row 4, so the chain below has
      // to test in_window first.
      const bool border = row == 4 || row == 6 || row == 19 || column == c.left || column == right;
      // The 22 title cells: columns 29 to 50 for a window at 20. The rest of the row's inside is
      // checked for its background only.
      const bool title = row == 5 && column >= c.left + 9 && column <= c.left + 30;
      if (row == 20)
        continue;  // the closing message is written in the terminal's own colours
      if (!in_window)
        expect_look(session, row, column, c.background, "background");
      else if (title)
        expect_look(session, row, column, c.title, "title");
      else if (border)
        expect_look(session, row, column, c.frame, "frame");
      else
        EXPECT_EQ(session.cell(row, column).background, c.frame.background)
            << "inside at " << row << "," << column;
    }
  }
  EXPECT_EQ(session.cursor(), std::make_pair(21, 1));
  EXPECT_TRUE(session.cursor_visible());
  EXPECT_TRUE(pty::same_terminal_settings(before, session.terminal_settings()));
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowOnTerminal, testing::ValuesIn(window_cases),
                         [](const testing::TestParamInfo<WindowCase>& param) {
                           // GoogleTest allows no blanks in a test name and advises against
                           // underscores: "empty NO_COLOR" becomes "emptyxNOxCOLOR".
                           std::string name = param.param.name;
                           for (char& ch : name)
                             if (ch == ' ' || ch == '_')
                               ch = 'x';
                           return name;
                         });

// Log mode's disk prompt is the first key wait a run meets.
class KeyWait : public testing::Test {
 protected:
  // Disk 1 is in the drive with one file on it before any session starts, so a run has a disk to
  // work with from its first prompt.
  KeyWait() : disks_(3) {
    disks_.insert(1);
    pty::write_file(disks_.disk(1) + "/MAIN.C", std::string(512, 'c'));
  }

  Options log_mode(int columns = 80, std::string typed_before_start = "") const {
    Options options;
    options.args = {"L", "A:"};
    options.columns = columns;
    options.env = {{"DSPAN_DRIVE_A", disks_.drive_root()}};
    options.typed_before_start = std::move(typed_before_start);
    return options;
  }

  // Right-aligns the number in three places, which makes 19 + 3 = 22 characters, the width
  // reach_prompt reads. The number must have at most three digits, or the unsigned padding count
  // would wrap.
  static std::string disk_line(int disk) {
    std::string number = std::to_string(disk);
    return "Please insert disk " + std::string(3 - number.size(), ' ') + number;
  }

  /// Waits until the prompt for `disk` stands in the box and the program waits for a key.
  static bool reach_prompt(PtySession& session, int disk, int left = 20) {
    // The text alone is not enough: a key sent before the wait starts is dropped as type-ahead, so
    // the key wait is awaited as well.
    const bool shown = session.wait_until(
        [&](const PtySession& s) { return s.text_at(20, left + 1, 22) == disk_line(disk); });
    return shown && session.wait_for_key_wait();
  }

  /// Ends the run with Escape at a disk prompt and checks the orderly end.
  static void end_with_escape(PtySession& session, const termios& before) {
    session.send("\x1b");
    // An ASSERT in a helper leaves only the helper; the calling test still goes on.
    ASSERT_EQ(session.wait_exit(), 0) << session.screen_text();
    // Log mode closes with "$END" in capitals, unlike the "$End" of the usage text.
    EXPECT_EQ(session.row_text(20), "/DSPAN: $END");
    EXPECT_TRUE(session.cursor_visible());
    EXPECT_TRUE(pty::same_terminal_settings(before, session.terminal_settings()));
  }

  pty::DiskSet disks_;
};

// A macro, so that a failed ASSERT leaves the test itself. The variable arguments let the left
// column be given or left at 20.
#define REACH_PROMPT(session, ...) \
  ASSERT_TRUE(reach_prompt(session, __VA_ARGS__)) << (session).screen_text()

TEST_F(KeyWait, PromptBoxBelowTheWindowThenEscapeEnds) {
  PtySession session(log_mode());
  const termios before = session.settings_at_start();
  REACH_PROMPT(session, 1);
  EXPECT_EQ(session.text_at(7, 21, 17), "LOG mode selected");
  // One border cell, 22 of prompt, 16 blanks and one border cell fill the 40 columns.
  EXPECT_EQ(session.text_at(20, 20, 40), "║" + disk_line(1) + std::string(16, ' ') + "║");
  EXPECT_EQ(session.text_at(21, 21, 25), "Press <ESCAPE> to end, or");
  EXPECT_EQ(session.text_at(22, 21, 31), "...Press any key to continue...");
  // The box closes with the same row of glyphs as the window, hence the row 19 pattern on row 23.
  EXPECT_EQ(session.text_at(23, 20, 40), frame_row(19));
  expect_look(session, 20, 21, {15, 1, false}, "prompt text");
  expect_look(session, 20, 20, {11, 4, false}, "prompt border");
  // Has to be read while the program waits, because the settings are put back at the end. With
  // ISIG off, Ctrl-C arrives as an ordinary byte and raises no signal.
  const termios waiting = session.terminal_settings();
  EXPECT_EQ(waiting.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw while the key is awaited";

  end_with_escape(session, before);
  for (int row = 21; row <= 23; ++row)
    EXPECT_EQ(session.row_text(row), "") << "the box is erased, row " << row;
  EXPECT_EQ(pty::read_file(disks_.disk(1) + "/DSPAN.$$$"), "");
}

TEST_F(KeyWait, EveryOtherKeyAsksForTheNextDisk) {
  struct Case {
    const char* name;
    const char* bytes;
  };
  // F1, Up and Alt-x all begin with the Escape byte, so they show that only an Escape standing
  // alone ends the run.
  const Case keys[] = {
      {"Ctrl-C", "\x03"}, {"F1", "\x1bOP"}, {"Up", "\x1b[A"},
      {"Enter", "\r"},    {"letter", "x"},  {"Alt-x", "\x1bx"},
  };
  for (const Case& key : keys) {
    SCOPED_TRACE(key.name);
    PtySession session(log_mode());
    const termios before = session.settings_at_start();
    REACH_PROMPT(session, 1);
    session.send(key.bytes);
    REACH_PROMPT(session, 2);
    EXPECT_TRUE(session.running());
    end_with_escape(session, before);
  }
}

TEST_F(KeyWait, KeysTypedBeforeTheStartAreNotTaken) {
  // The last entry joins a key that would ask for the next disk with one that would end the run;
  // neither may take effect.
  for (const char* typed : {"\x1b", "x", "\r\x1b"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(typed)));
    PtySession session(log_mode(80, typed));
    const termios before = session.settings_at_start();
    REACH_PROMPT(session, 1);
    // Neither an end nor the next disk: the prompt for disk 1 still waits.
    EXPECT_FALSE(session.wait_until([](const PtySession& s) { return !s.running(); },
                                    PtySession::Duration(300)));
    EXPECT_EQ(session.text_at(20, 21, 22), disk_line(1));
    // A key sent during the wait does count, which shows that only the early ones were dropped.
    session.send("x");
    REACH_PROMPT(session, 2);
    end_with_escape(session, before);
  }
}

// The window keeps the place it was opened at; a size change draws the screen again, clipped to
// the new width and never wrapped.
TEST_F(KeyWait, ResizeWhileWaitingRedrawsTheScreen) {
  struct Case {
    int from_columns;
    int to_columns;
    int left;     ///< where the window was opened
    // From 80 to 40 columns the window stays at column 20, so columns 20 to 40 remain: 21 of its
    // 40.
    int visible;  ///< frame columns left on the new width
  };
  for (const Case& c : {Case{80, 60, 20, 40}, Case{80, 40, 20, 21}, Case{60, 80, 1, 40}}) {
    SCOPED_TRACE(std::to_string(c.from_columns) + " to " + std::to_string(c.to_columns));
    PtySession session(log_mode(c.from_columns));
    const termios before = session.settings_at_start();
    REACH_PROMPT(session, 1, c.left);
    // The search for the clearing sequence starts here; otherwise one sent before the size change
    // could satisfy it.
    const std::size_t drawn_before = session.output().size();
    session.resize(25, c.to_columns);
    ASSERT_TRUE(session.wait_until([&](const PtySession& s) {
      return s.output().find("\x1b[2J", drawn_before) != std::string::npos &&
             s.text_at(19, c.left, 1) == "╚";
    })) << "the screen was not drawn again after the size change";
    ASSERT_TRUE(session.wait_for_key_wait());
    const std::string top = session.text_at(4, c.left, c.visible);
    // Both strings are UTF-8, so cutting by the byte length of `top` compares exactly the glyphs
    // that were read.
    EXPECT_EQ(top, frame_row(4).substr(0, top.size()));
    // A whole frame ends in its corner; a clipped one ends in the fill glyph.
    EXPECT_EQ(session.text_at(4, c.left + c.visible - 1, 1), c.visible == 40 ? "╗" : "═");
    EXPECT_EQ(session.text_at(7, c.left + 1, 17), "LOG mode selected");
    // Only 19 cells are compared, because at 40 columns they reach column 39 and the disk number
    // would already be cut.
    EXPECT_EQ(session.text_at(20, c.left + 1, 19), "Please insert disk ");
    // An overlong row 4 would spill into column 1 of row 5. With the window at column 1 that cell
    // is its own border.
    EXPECT_EQ(session.text_at(5, 1, 1), c.left == 1 ? "║" : " ") << "a row wrapped";
    end_with_escape(session, before);
  }
}

/// A program that draws the window, started on a terminal of some size.
struct SmallTerminalCase {
  int columns;
  int rows;
  bool too_small;
};

struct WindowProgram {
  std::string name;
  std::string binary;
  std::vector<std::string> args;
  // Escape at the first prompt is a normal end for dspan, status 0, while the other two programs
  // return 2.
  int status_at_escape;
};

// A terminal that cannot show the window and its prompt box whole gets one line saying the size
// they need, written at the start; the run goes on to its usual end.
TEST_F(KeyWait, TerminalTooSmallForTheWindowIsSaidOnceAtTheStart) {
  const pty::TempDir scratch;
  const std::vector<WindowProgram> programs = {
      {"dspan", pty::dspan_binary(), {"L", "A:"}, 0},
      {"dspan-verify", pty::verify_binary(), {"A:"}, 2},
      {"dspan-restore", pty::restore_binary(), {"A:", scratch / "restored"}, 2},
  };
  // The sizes stand on both sides of the limit: 24 rows fail despite 80 columns, 39 columns fail
  // despite 25 rows, and exactly 40 by 25 is enough.
  const SmallTerminalCase sizes[] = {
      {50, 18, true},  {80, 24, true},  {39, 25, true},
      {40, 25, false}, {80, 25, false}, {120, 40, false},
  };
  const std::string errors = scratch / "errors";
  for (const WindowProgram& program : programs) {
    for (const SmallTerminalCase& size : sizes) {
      SCOPED_TRACE(program.name + " on " + std::to_string(size.columns) + " x " +
                   std::to_string(size.rows));
      Options options;
      options.binary = "/bin/sh";
      // Sends standard error to a file, apart from what the terminal shows. The redirection
      // empties the file at each start, so a line from the run before is not counted.
      options.args = {"-c", "exec \"$0\" \"$@\" 2>\"$DSPAN_TEST_ERRORS\"", program.binary};
      options.args.insert(options.args.end(), program.args.begin(), program.args.end());
      options.env = {{"DSPAN_DRIVE_A", disks_.drive_root()}, {"DSPAN_TEST_ERRORS", errors}};
      options.columns = size.columns;
      options.rows = size.rows;
      PtySession session(options);
      ASSERT_TRUE(session.wait_for_key_wait()) << session.screen_text();
      const std::string expected =
          size.too_small ? program.name + ": the terminal shows " + std::to_string(size.columns) +
                               " columns and " + std::to_string(size.rows) +
                               " rows; the window and its prompt box need 40 columns and 25 rows\n"
                         : "";
      // Read while the program still waits, which proves the line comes at the start; the same
      // comparison after the exit proves nothing was added.
      EXPECT_EQ(pty::read_file(errors), expected);
      session.send("\x1b");
      EXPECT_EQ(session.wait_exit(), program.status_at_escape);
      EXPECT_EQ(pty::read_file(errors), expected);
    }
  }
}

TEST_F(KeyWait, TerminalTooSmallIsSaidAfterTheClosingMessageWhenErrorsGoThere) {
  // Standard error is not redirected here, so the line goes to the same terminal as the window.
  Options options = log_mode(50);
  options.rows = 18;
  PtySession session(options);
  ASSERT_TRUE(session.wait_for_key_wait()) << session.screen_text();
  session.send("\x1b");
  ASSERT_EQ(session.wait_exit(), 0);
  // The raw output is searched and not the screen, because the order in which the texts were sent
  // matters.
  const std::string& output = session.output();
  const std::size_t closing = output.find("/DSPAN: $END");
  const std::size_t said = output.find(
      "dspan: the terminal shows 50 columns and 18 rows; the window and its prompt box need 40 "
      "columns and 25 rows");
  ASSERT_NE(said, std::string::npos) << output;
  // If the closing message were absent, `closing` would be npos, the largest value, and this check
  // would fail as well.
  EXPECT_GT(said, closing);
  EXPECT_EQ(output.find("dspan: the terminal shows", said + 1), std::string::npos);
}

}  // namespace
