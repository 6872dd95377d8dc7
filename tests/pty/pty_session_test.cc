/*
 * Runs short /bin/sh scripts on a pseudo-terminal and checks what the session reports of them:
 * screen, cells, cursor, exit status, settings and key waits. Each script goes through shell()
 * into an Options. The script runs alongside the test, so a test first waits for a text, a key
 * wait or the exit, and then reads what it wants to compare. The last group runs scripts with no
 * terminal and compares their status and both output streams.
 */
#include "pty/pty_session.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

using pty::Options;
using pty::PtySession;

/// Options that run `script` with /bin/sh in place of the program.
Options shell(std::string script) {
  Options options;
  options.binary = "/bin/sh";
  options.args = {"-c", std::move(script)};
  return options;
}

TEST(PtySession, ShowsWhatTheProgramWritesAndItsStatus) {
  // The doubled backslashes leave \r\n for the shell's printf to expand. The two trailing blanks
  // tell the readers apart: row_text() drops them, output() keeps them.
  PtySession session(shell("printf 'first\\r\\nsecond  '; exit 3"));
  EXPECT_EQ(session.wait_exit(), 3);
  EXPECT_EQ(session.row_text(1), "first");
  EXPECT_EQ(session.row_text(2), "second");
  // "first\n" is 6 characters and "second\n" 7, so the first 13 cover exactly the two written
  // rows.
  EXPECT_EQ(session.screen_text().substr(0, 13), "first\nsecond\n");
  EXPECT_NE(session.output().find("second  "), std::string::npos);
  EXPECT_FALSE(session.running());
}

TEST(PtySession, StatusOfAKilledProgramIs128PlusTheSignal) {
  // exec puts sleep in the shell's own process, so the signal goes to the process that wait_exit()
  // reports on, with no child left behind.
  PtySession session(shell("echo ready; exec sleep 30"));
  ASSERT_TRUE(session.wait_for_text("ready"));
  session.signal(SIGTERM);
  EXPECT_EQ(session.wait_exit(), 128 + SIGTERM);
}

TEST(PtySession, WaitExitGivesUpOnARunningProgram) {
  PtySession session(shell("exec sleep 30"));
  // -1 cannot be mistaken for an exit status, which lies between 0 and 255.
  EXPECT_EQ(session.wait_exit(PtySession::Duration(200)), -1);
  EXPECT_TRUE(session.running());
}

TEST(PtySession, DestructorKillsAndReapsTheProgram) {
  // Declared outside the block, because it is needed after the session is gone.
  pid_t pid = 0;
  {
    PtySession session(shell("exec sleep 30"));
    pid = session.pid();
    // Signal 0 delivers nothing; it only asks whether the process exists.
    ASSERT_EQ(::kill(pid, 0), 0);
  }
  // A killed child that nobody has waited for is still found by kill(), so ESRCH shows that it was
  // reaped as well as killed.
  errno = 0;
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST(PtySession, WaitForTextFailsWhenTheProgramEndsWithoutIt) {
  PtySession session(shell("echo something else"));
  EXPECT_FALSE(session.wait_for_text("never shown"));
  // With no time to wait, this passes only if the text is already there, and it must be found
  // although the program has ended.
  EXPECT_TRUE(session.wait_for_text("something else", PtySession::Duration(0)));
}

TEST(PtySession, EnvironmentIsSmallAndClean) {
  struct Case {
    std::pair<std::string, std::string> setting;
    const char* expected;
  };
  // The fields are TERM, LANG, TZ, EXTRA and HOME. ${HOME+home} gives "home" even for a HOME that
  // is set but empty, so "unset" in the second case means that an empty value takes the variable
  // out of the environment.
  const Case cases[] = {
      {{"EXTRA", "value"}, "xterm-256color|C.UTF-8|UTC|value|home"},
      {{"HOME", ""}, "xterm-256color|C.UTF-8|UTC|unset|unset"},
      {{"TZ", "Europe/Berlin"}, "xterm-256color|C.UTF-8|Europe/Berlin|unset|home"},
  };
  ::setenv("DSPAN_HARNESS_LEAK", "leaked", 1);
  for (const Case& c : cases) {
    // A variable inherited from the test process would append " leaked" to the line and break the
    // comparison.
    Options options = shell(
        "h=${HOME+home}; echo \"$TERM|$LANG|$TZ|${EXTRA-unset}|${h:-unset}"
        "${DSPAN_HARNESS_LEAK+ leaked}\"");
    options.env = {c.setting};
    PtySession session(options);
    ASSERT_EQ(session.wait_exit(), 0);
    EXPECT_EQ(session.row_text(1), c.expected) << c.setting.first;
  }
  ::unsetenv("DSPAN_HARNESS_LEAK");
}

TEST(PtySession, CellsCarryColoursAndAttributes) {
  struct Case {
    const char* sgr;
    pty::CellView expected;
  };
  // -1 is the terminal's default colour. Codes 30 to 37 and 40 to 47 give colours 0 to 7, and 90
  // to 97 give 8 to 15, so 93 becomes 11 and 44 becomes 4. The three flags are bold, reverse and
  // underline, as codes 1, 7 and 4 show.
  const Case cases[] = {
      {"0", {"X", -1, -1, false, false, false}},
      {"0;93;44", {"X", 11, 4, false, false, false}},
      {"0;97;40", {"X", 15, 0, false, false, false}},
      {"0;37;41", {"X", 7, 1, false, false, false}},
      {"0;38;5;14;48;5;6", {"X", 14, 6, false, false, false}},
      {"0;1", {"X", -1, -1, true, false, false}},
      {"0;7", {"X", -1, -1, false, true, false}},
      {"0;4", {"X", -1, -1, false, false, true}},
  };
  for (const Case& c : cases) {
    PtySession session(shell(std::string("printf '\\033[") + c.sgr + "mX\\033[0mY'"));
    ASSERT_EQ(session.wait_exit(), 0);
    pty::CellView cell = session.cell(1, 1);
    EXPECT_EQ(cell.text, c.expected.text) << c.sgr;
    EXPECT_EQ(cell.foreground, c.expected.foreground) << c.sgr;
    EXPECT_EQ(cell.background, c.expected.background) << c.sgr;
    EXPECT_EQ(cell.bold, c.expected.bold) << c.sgr;
    EXPECT_EQ(cell.reverse, c.expected.reverse) << c.sgr;
    EXPECT_EQ(cell.underline, c.expected.underline) << c.sgr;
    // Y is written after the reset, so nothing of the X cell's look may carry over to it.
    pty::CellView after = session.cell(1, 2);
    EXPECT_EQ(after.foreground, -1) << c.sgr;
    EXPECT_FALSE(after.bold || after.reverse || after.underline) << c.sgr;
  }
}

TEST(PtySession, CellTextIsUtf8AndEmptyCellsAreBlank) {
  // Each group of three octal bytes is one UTF-8 character: 342 225 224 is E2 95 94, the corner.
  // It fills one cell, so x lands in column 3 and not 7.
  PtySession session(shell("printf '\\342\\225\\224\\342\\225\\220x'"));
  ASSERT_EQ(session.wait_exit(), 0);
  EXPECT_EQ(session.cell(1, 1).text, "╔");
  EXPECT_EQ(session.cell(1, 2).text, "═");
  EXPECT_EQ(session.cell(1, 3).text, "x");
  EXPECT_EQ(session.cell(1, 4).text, " ");
  EXPECT_EQ(session.row_text(1), "╔═x");
  // Four cells from column 2 on; unlike row_text(), text_at() keeps the blanks at the end.
  EXPECT_EQ(session.text_at(1, 2, 4), "═x  ");
}

TEST(PtySession, CursorPositionAndVisibility) {
  PtySession session(shell("printf '\\033[5;10H\\033[?25l'"));
  ASSERT_EQ(session.wait_exit(), 0);
  EXPECT_EQ(session.cursor(), std::make_pair(5, 10));
  EXPECT_FALSE(session.cursor_visible());

  // Hiding the cursor first makes the last sequence matter; a cursor that was visible all along
  // would prove nothing.
  PtySession shown(shell("printf '\\033[?25l\\033[2;3H\\033[?25h'"));
  ASSERT_EQ(shown.wait_exit(), 0);
  EXPECT_EQ(shown.cursor(), std::make_pair(2, 3));
  EXPECT_TRUE(shown.cursor_visible());
}

TEST(PtySession, TerminalHasTheSizeAskedFor) {
  // stty asks the terminal on its standard input and prints rows before columns.
  Options options = shell("stty size");
  options.rows = 30;
  options.columns = 60;
  PtySession session(options);
  ASSERT_EQ(session.wait_exit(), 0);
  EXPECT_EQ(session.row_text(1), "30 60");
}

TEST(PtySession, ResizeSignalsTheProgramAndResizesTheScreen) {
  // The trap is set before "ready" appears, so the resize cannot come too early. The shell runs a
  // trap only between commands, hence the short sleeps: one long sleep would hold the answer back.
  PtySession session(
      shell("trap 'stty size; exit 0' WINCH; echo ready; while :; do sleep 0.05; done"));
  ASSERT_TRUE(session.wait_for_text("ready"));
  session.resize(20, 50);
  ASSERT_EQ(session.wait_exit(), 0);
  EXPECT_TRUE(session.wait_for_text("20 50", PtySession::Duration(0)));
  const std::string screen = session.screen_text();
  // Every row ends in a newline, empty ones too, so the count is the new height.
  EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 20);
}

TEST(PtySession, KeyWaitIsRawModeWithNoOutput) {
  // dd blocks on a one-byte read in non-canonical mode, which is the state a key wait stands for.
  PtySession session(
      shell("stty -icanon -echo min 1; echo ready; c=$(dd bs=1 count=1 2>/dev/null); "
            "stty sane; echo \"got $c\""));
  ASSERT_TRUE(session.wait_for_key_wait());
  // Zero time again: output written before the key wait must already be on the screen when the
  // wait is reported.
  EXPECT_TRUE(session.wait_for_text("ready", PtySession::Duration(0)));
  session.send("k");
  EXPECT_TRUE(session.wait_for_text("got k"));
  EXPECT_EQ(session.wait_exit(), 0);
}

TEST(PtySession, NoKeyWaitInCanonicalModeOrAfterTheEnd) {
  PtySession sleeping(shell("exec sleep 30"));
  EXPECT_FALSE(sleeping.wait_for_key_wait(PtySession::Duration(300)));

  // A raw terminal nobody reads is no key wait, however long it stays quiet.
  PtySession busy(shell("stty -icanon -echo min 1; exec sleep 30"));
  EXPECT_FALSE(busy.wait_for_key_wait(PtySession::Duration(500)));

  // The terminal is left in non-canonical mode here, but there is no program any more to wait for
  // a key.
  PtySession ended(shell("stty -icanon -echo; exit 0"));
  EXPECT_FALSE(ended.wait_for_key_wait());
  EXPECT_EQ(ended.wait_exit(), 0);
}

TEST(PtySession, AKeySentEndsTheKeyWaitAtOnce) {
  PtySession session(
      shell("stty -icanon -echo min 1; dd bs=1 count=1 >/dev/null 2>&1; echo took; exec sleep 30"));
  ASSERT_TRUE(session.wait_for_key_wait());
  session.send("k");
  // The key is on its way or taken: the wait it answered is over, and no other comes.
  EXPECT_FALSE(session.wait_for_key_wait(PtySession::Duration(500)));
  EXPECT_TRUE(session.wait_for_text("took"));
}

TEST(PtySession, TypedBeforeStartWaitsInTheInputQueueUnechoed) {
  Options options = shell("c=$(dd bs=1 count=2 2>/dev/null); echo \"got $c\"");
  options.typed_before_start = "qz";
  PtySession session(options);
  ASSERT_EQ(session.wait_exit(), 0);
  // Echoed keys would stand in front of the answer on this row.
  EXPECT_EQ(session.row_text(1), "got qz");
  // The settings the program started with are the usual ones again.
  termios settings = session.terminal_settings();
  EXPECT_NE(settings.c_lflag & ECHO, 0u);
  EXPECT_NE(settings.c_lflag & ICANON, 0u);
}

TEST(PtySession, TerminalSettingsAreReadableAfterTheEnd) {
  // The shell changes the settings only once it has read a line, so they are read before that.
  PtySession session(shell("read line; stty -echo raw"));
  termios before = session.terminal_settings();
  EXPECT_NE(before.c_lflag & ECHO, 0u);
  // The terminal's default input setting turns the carriage return into the newline that ends the
  // shell's read.
  session.send("go\r");
  ASSERT_EQ(session.wait_exit(), 0);
  termios after = session.terminal_settings();
  EXPECT_EQ(after.c_lflag & (ECHO | ICANON), 0u);
}

TEST(PtySession, SettingsAtStartAreThoseTheProgramFound) {
  PtySession session(shell("stty -echo; echo changed; exec sleep 30"));
  ASSERT_TRUE(session.wait_for_text("changed"));
  // The snapshot from the start keeps ECHO, while terminal_settings() follows the script's change.
  EXPECT_NE(session.settings_at_start().c_lflag & ECHO, 0u);
  EXPECT_EQ(session.terminal_settings().c_lflag & ECHO, 0u);
}

TEST(PtySession, SameTerminalSettingsSeesEveryChange) {
  PtySession session(shell("exit 0"));
  const termios original = session.terminal_settings();
  EXPECT_TRUE(pty::same_terminal_settings(original, original));
  struct Change {
    const char* name;
    void (*apply)(termios&);
  };
  // The XORs change the value whatever it was. Clearing ECHO and VINTR counts as a change only
  // because a fresh terminal has echo on and an interrupt character set.
  const Change changes[] = {
      {"echo", [](termios& t) { t.c_lflag &= ~static_cast<tcflag_t>(ECHO); }},
      {"icrnl", [](termios& t) { t.c_iflag ^= ICRNL; }},
      {"opost", [](termios& t) { t.c_oflag ^= OPOST; }},
      {"vmin", [](termios& t) { t.c_cc[VMIN] ^= 1; }},
      {"intr", [](termios& t) { t.c_cc[VINTR] = 0; }},
  };
  for (const Change& change : changes) {
    termios changed = original;
    change.apply(changed);
    EXPECT_FALSE(pty::same_terminal_settings(original, changed)) << change.name;
  }
}

TEST(PtySession, ProgramHasThePtyAsControllingTerminal) {
  // /dev/tty opens only for a process that has a controlling terminal; the -t tests check
  // descriptors 0 and 1 separately.
  PtySession session(shell("if : </dev/tty; then echo tty; fi; [ -t 0 ] && [ -t 1 ] && echo std"));
  ASSERT_EQ(session.wait_exit(), 0);
  EXPECT_EQ(session.row_text(1), "tty");
  EXPECT_EQ(session.row_text(2), "std");
}

TEST(RunWithoutTerminal, FeedsInputAndCollectsBothOutputs) {
  // cat ends only when its input does, so the later echo also shows that the input is closed after
  // the last byte.
  pty::PlainRun run = pty::run_without_terminal(shell("cat; echo oops >&2; exit 4"), "a\nb");
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.out, "a\nb");
  EXPECT_EQ(run.err, "oops\n");
}

TEST(RunWithoutTerminal, HasNoControllingTerminal) {
  // A failed redirection on the special builtin ":" may end the whole shell, so it runs in a
  // subshell, which also lets its error message be dropped.
  pty::PlainRun run = pty::run_without_terminal(
      shell("if (: </dev/tty) 2>/dev/null; then echo tty; else echo none; fi"), "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "none\n");
}

TEST(RunWithoutTerminal, LargeStreamsDoNotDeadlock) {
  // 1 << 20 is 1048576 bytes, far more than a pipe holds by default, so writing all the input
  // before reading any output would block both sides.
  const std::string input(1 << 20, 'i');
  // The program writes more than a pipe holds on both outputs before it reads its input.
  pty::PlainRun run = pty::run_without_terminal(
      shell("head -c 300000 /dev/zero; head -c 300000 /dev/zero >&2; wc -c"), input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err.size(), 300000u);
  ASSERT_GE(run.out.size(), 300000u);
  // After the 300000 zero bytes comes only the count from wc, "1048576\n", so no input byte was
  // lost.
  EXPECT_EQ(run.out.substr(300000), std::to_string(input.size()) + "\n");

  // One that never reads its input must not hang the harness or kill it with SIGPIPE.
  pty::PlainRun ignoring = pty::run_without_terminal(shell("exit 0"), input);
  EXPECT_EQ(ignoring.status, 0);
}

TEST(RunWithoutTerminal, StatusOfAKilledProgram) {
  // $$ is the shell's own process id, so the shell dies by the signal: 128 + 1 = 129.
  pty::PlainRun run = pty::run_without_terminal(shell("kill -HUP $$"), "");
  EXPECT_EQ(run.status, 128 + SIGHUP);
}

}  // namespace
