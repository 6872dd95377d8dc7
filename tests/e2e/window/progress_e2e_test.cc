// A copy slowed down as on a real floppy shows its progress under the window while it runs and
// leaves every screen as a quick copy does.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/set_run.h"
#include "pty/temp_tree.h"

namespace {

using set_run::SetRun;

constexpr const char* strace = "/usr/bin/strace";
constexpr int left_column = 20;

/// The rows under the window, every cell's glyph and colours, to compare screens.
std::vector<std::string> rows_below_window(const pty::PtySession& session) {
  std::vector<std::string> rows;
  for (int row = 20; row <= 25; ++row) {
    std::string cells;
    for (int column = 1; column <= 80; ++column) {
      const pty::CellView cell = session.cell(row, column);
      cells += cell.text + "/" + std::to_string(cell.foreground) + "/" +
               std::to_string(cell.background) + " ";
    }
    rows.push_back(cells);
  }
  return rows;
}

bool same_colours(const pty::CellView& a, const pty::CellView& b) {
  return a.foreground == b.foreground && a.background == b.background;
}

class ProgressTest : public set_run::SetTest {
 protected:
  void SetUp() override {
    set_run::SetTest::SetUp();
    if (::access(strace, X_OK) != 0)
      GTEST_SKIP() << "strace is not installed; it slows the copy down";
    // BIG.DAT takes disk 1 and NEXT.DAT waits for disk 2.
    add("BIG.DAT", 1536 * 1024, a_time, 1);
    add("NEXT.DAT", 1024 * 1024, a_time, 2);
  }

  /// The options of a run whose reads of BIG.DAT take 0.4 s each, as from a floppy: the copy is
  /// slowed whether it is written with no name or under the unfinished one.
  pty::Options slowed(const std::string& size) {
    pty::Options options = set_run::set_options(disks_, sources_.path(), {"N", "A:", "C:\\*.*"},
                                                size, {{"ASAN_OPTIONS", "detect_leaks=0"}});
    options.binary = strace;
    options.args.insert(options.args.begin(),
                        {"-f", "-qq", "-o", "/dev/null", "-P", source("BIG.DAT"), "-e",
                         "trace=read", "-e", "inject=read:delay_exit=400000", pty::dspan_binary()});
    return options;
  }

  const std::string size_ = "2M";
};

TEST_F(ProgressTest, ASlowCopyShowsItsProgressUnderTheWindowAndLeavesNoTrace) {
  // The screen at the request for disk 2 after a quick copy of BIG.DAT.
  std::vector<std::string> quick_screen;
  std::vector<std::string> quick_rows;
  pty::CellView prompt_text;
  pty::CellView prompt_frame;
  {
    SetRun quick(disks_, sources_.path(), {"N", "A:", "C:\\*.*"}, size_);
    ASSERT_TRUE(quick.wait_for_key());
    prompt_text = quick.session().cell(20, left_column + 1);
    prompt_frame = quick.session().cell(20, left_column);
    quick.insert_and_press(1);
    ASSERT_TRUE(quick.wait_for_key());
    ASSERT_EQ(quick.disk_asked(), 2) << quick.session().screen_text();
    quick_screen = {quick.session().screen_text()};
    quick_rows = rows_below_window(quick.session());
    quick.session().signal(SIGTERM);
    quick.session().wait_exit();
  }
  for (const std::string& name : pty::list_dir(disks_.disk(1)))
    ::unlink(on_disk(1, name).c_str());

  SetRun slow(disks_, slowed(size_));
  ASSERT_TRUE(slow.wait_for_key());
  slow.insert_and_press(1);
  // Mid-copy: the name over a bar and its percentage, in the prompt box's colours.
  pty::PtySession& session = slow.session();
  ASSERT_TRUE(session.wait_until([](const pty::PtySession& s) {
    return s.row_text(21).find('%') != std::string::npos;
  })) << session.screen_text();
  EXPECT_EQ(session.text_at(20, left_column + 1, 7), "BIG.DAT") << session.screen_text();
  const std::string bar_row = session.text_at(21, left_column + 1, 35);
  EXPECT_NE(bar_row.find("\u2588"), std::string::npos) << bar_row;  // the part copied
  EXPECT_NE(bar_row.find("\u2591"), std::string::npos) << bar_row;  // the part still to copy
  EXPECT_EQ(session.text_at(22, left_column, 1), "\u255a") << session.screen_text();
  EXPECT_TRUE(same_colours(session.cell(20, left_column + 1), prompt_text));
  EXPECT_TRUE(same_colours(session.cell(21, left_column + 1), prompt_text));
  EXPECT_TRUE(same_colours(session.cell(21, left_column), prompt_frame));
  // It moves on while the copy goes on.
  const std::string first = session.text_at(21, left_column + 1, 35);
  EXPECT_TRUE(session.wait_until([&first](const pty::PtySession& s) {
    return s.text_at(21, left_column + 1, 35) != first;
  })) << first;

  // Once the copy has ended, the next request looks as after a quick copy.
  ASSERT_TRUE(slow.wait_for_key());
  ASSERT_EQ(slow.disk_asked(), 2);
  EXPECT_EQ(rows_below_window(session), quick_rows);
  EXPECT_EQ(std::vector<std::string>{session.screen_text()}, quick_screen);
  EXPECT_EQ(slow.run_to_end(), 0);
  EXPECT_TRUE(slow.wrote_line("/DSPAN: $End"));
}

TEST_F(ProgressTest, AnInterruptionMidCopyLeavesNoProgressUnderItsClosingLine) {
  SetRun slow(disks_, slowed(size_));
  ASSERT_TRUE(slow.wait_for_key());
  slow.insert_and_press(1);
  pty::PtySession& session = slow.session();
  ASSERT_TRUE(session.wait_until([](const pty::PtySession& s) {
    return s.row_text(21).find('%') != std::string::npos;
  })) << session.screen_text();
  // The program itself, not strace, takes the signal, as from Ctrl-C.
  const std::string children = pty::read_file("/proc/" + std::to_string(session.pid()) + "/task/" +
                                              std::to_string(session.pid()) + "/children");
  const pid_t program = static_cast<pid_t>(std::stol(children));
  ASSERT_EQ(::kill(program, SIGINT), 0);
  EXPECT_EQ(session.wait_exit(), 128 + SIGINT);
  EXPECT_EQ(session.row_text(20), "/DSPAN: User invoked abort") << session.screen_text();
  for (int row = 21; row <= 25; ++row)
    EXPECT_EQ(session.row_text(row), "") << session.screen_text();
  EXPECT_FALSE(pty::file_exists(on_disk(1, "DSPAN-PARTIAL.$$$")));
}

TEST_F(ProgressTest, WithoutATerminalNothingIsDrawn) {
  // One long copy, long enough to be shown on a terminal.
  ::unlink(source("NEXT.DAT").c_str());
  disks_.insert(1);
  const pty::PlainRun run = pty::run_without_terminal(slowed("4M"), "\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find('%'), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("\x1b["), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("/DSPAN: $End"), std::string::npos) << run.out;
}

}  // namespace
