// Sources that change after they were gathered: each copy is its source as it was when its copy
// started, and the index lists the copy as it is.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dos/disk/files.h"
#include "harness/set_run.h"
#include "harness/traced_run.h"
#include "pty/temp_tree.h"

namespace {

using Names = std::vector<std::string>;

/// The index line of a file of bare name `name`, stamped `when`, of `size` bytes on `disk`.
std::string index_line(std::string_view name, const pty::LocalTime& when, long size, int disk) {
  char line[64];
  std::snprintf(line, sizeof line, "%13.*s %2d-%2d-%4d %2d:%2d %8ld %3d",
                static_cast<int>(name.size()), name.data(), when.month, when.day, when.year,
                when.hour, when.minute, size, disk);
  return line;
}

/// The summary's line of the bytes moved.
std::string bytes_moved_line(long bytes) {
  char line[64];
  std::snprintf(line, sizeof line, "%10ld bytes.%21s", bytes, "");
  return line;
}

/// `when` as a copy is stamped: to the minute.
pty::LocalTime to_the_minute(pty::LocalTime when) {
  when.second = 0;
  return when;
}

class ChangedSourceTest : public set_run::SetTest {
 protected:
  static constexpr pty::LocalTime rewritten_at = {2001, 3, 4, 5, 6, 41};

  /// Puts `content` in the source `name` and dates it `rewritten_at`.
  void rewrite(std::string_view name, const std::string& content) {
    pty::write_file(source(name), content);
    pty::set_mtime(source(name), rewritten_at);
  }
};

TEST_F(ChangedSourceTest, SourceRewrittenAtADiskPromptIsCopiedAsItThenIs) {
  struct Case {
    std::string_view what;
    std::size_t gathered;
    std::size_t rewritten;
  };
  const Case cases[] = {{"bigger", 5000, 9000}, {"smaller", 9000, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    disks_.insert(0);
    for (const std::string& name : pty::list_dir(disks_.disk(1)))
      ::unlink(on_disk(1, name).c_str());
    pty::write_file(source("A.TXT"), std::string(c.gathered, 'A'));
    pty::set_mtime(source("A.TXT"), a_time);
    set_run::SetRun& run = start("N", {"C:\\*.*"});
    ASSERT_TRUE(run.wait_for_key());
    ASSERT_EQ(run.disk_asked(), 1);
    rewrite("A.TXT", std::string(c.rewritten, 'Z'));
    run.insert_and_press(1);
    EXPECT_EQ(run.run_to_end(), 0) << run.session().screen_text();
    EXPECT_TRUE(run.wrote_line("/DSPAN: $End")) << run.session().output();

    EXPECT_TRUE(pty::read_file(on_disk(1, "A.TXT")) == std::string(c.rewritten, 'Z'))
        << "the copy is not the source as it was rewritten";
    EXPECT_EQ(set_run::time_text(pty::mtime(on_disk(1, "A.TXT"))),
              set_run::time_text(to_the_minute(rewritten_at)));
    EXPECT_EQ(index_on(1),
              Names{index_line("A.TXT", rewritten_at, static_cast<long>(c.rewritten), 1)});
    EXPECT_EQ(run.summary().at(1), bytes_moved_line(static_cast<long>(c.rewritten)));
  }
}

TEST_F(ChangedSourceTest, UpdateCopiesASourceRewrittenAtItsDiskPromptAsItThenIs) {
  add("OLD.TXT", 3000);
  run_session("N", {"C:\\*.*"});
  ASSERT_EQ(index_on(1), Names{index_line("OLD.TXT", a_time, 3000, 1)});
  add("NEW.TXT", 2000);
  disks_.insert(1);
  set_run::SetRun& run = start("U", {"C:\\*.*"});
  // The first disk request is the filling's: gathering and the old index are done by then.
  while (run.wait_for_key() && run.disk_asked() == 0)
    run.press(set_run::enter);
  ASSERT_EQ(run.disk_asked(), 1);
  rewrite("NEW.TXT", std::string(4000, 'Z'));
  run.insert_and_press(1);
  EXPECT_EQ(run.run_to_end(), 0) << run.session().screen_text();
  EXPECT_TRUE(run.wrote_line("/DSPAN: $End")) << run.session().output();

  EXPECT_TRUE(pty::read_file(on_disk(1, "NEW.TXT")) == std::string(4000, 'Z'));
  // Listed in the order of their sizes, the rewritten file now the larger one.
  EXPECT_EQ(index_on(1), (Names{index_line("NEW.TXT", rewritten_at, 4000, 1),
                                index_line("OLD.TXT", a_time, 3000, 1)}));
  EXPECT_EQ(run.summary().at(1), bytes_moved_line(4000));
}

TEST_F(ChangedSourceTest, SourceGrownPastTheRoomLeftWaitsForTheNextDisk) {
  // Both fit the first disk as gathered; grown, the smaller one no longer fits beside the other.
  add("BIG.TXT", 10000);
  add("SMALL.TXT", 5000);
  set_run::SetRun& run = start("N", {"C:\\*.*"});
  ASSERT_TRUE(run.wait_for_key());
  ASSERT_EQ(run.disk_asked(), 1);
  rewrite("SMALL.TXT", std::string(8000, 'Z'));
  run.insert_and_press(1);
  EXPECT_EQ(run.run_to_end(), 0) << run.session().screen_text();
  EXPECT_TRUE(run.wrote_line("/DSPAN: $End")) << run.session().output();

  EXPECT_EQ(run.asked, std::vector<int>{2});
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{"BIG.TXT"});
  EXPECT_EQ(pty::list_dir(disks_.disk(2)), (Names{"DSPAN.$$$", "SMALL.TXT"}));
  EXPECT_TRUE(pty::read_file(on_disk(2, "SMALL.TXT")) == std::string(8000, 'Z'));
  EXPECT_EQ(index_on(2), (Names{index_line("BIG.TXT", a_time, 10000, 1),
                                index_line("SMALL.TXT", rewritten_at, 8000, 2)}));
}

TEST_F(ChangedSourceTest, SourceEditedAtEachPromptWhileItWaitsIsCopiedAsItIsAtTheLast) {
  // SMALL.TXT, grown at the first prompt, waits for disk 2; edited again there, it is taken as
  // the user left it, not failed as a file that changes at every look.
  add("BIG.TXT", 10000);
  add("SMALL.TXT", 5000);
  set_run::SetRun& run = start("N", {"C:\\*.*"});
  ASSERT_TRUE(run.wait_for_key());
  ASSERT_EQ(run.disk_asked(), 1);
  rewrite("SMALL.TXT", std::string(8000, 'Z'));
  run.insert_and_press(1);
  ASSERT_TRUE(run.wait_for_key());
  ASSERT_EQ(run.disk_asked(), 2) << run.session().screen_text();
  pty::write_file(source("SMALL.TXT"), std::string(7000, 'Y'));
  pty::set_mtime(source("SMALL.TXT"), {2002, 3, 4, 5, 6, 7});
  run.insert_and_press(2);
  EXPECT_EQ(run.run_to_end(), 0) << run.session().screen_text();
  EXPECT_TRUE(run.wrote_line("/DSPAN: $End")) << run.session().output();

  EXPECT_TRUE(pty::read_file(on_disk(2, "SMALL.TXT")) == std::string(7000, 'Y'));
  EXPECT_EQ(index_on(2), (Names{index_line("BIG.TXT", a_time, 10000, 1),
                                index_line("SMALL.TXT", {2002, 3, 4, 5, 6, 7}, 7000, 2)}));
}

TEST_F(ChangedSourceTest, SourceGrownOrCutDuringItsCopyIsCopiedAgainAsItThenIs) {
  if (const std::string why = traced::unavailable(); !why.empty())
    GTEST_SKIP() << why;
  constexpr off_t gathered = 1024 * 1024;
  struct Case {
    std::string_view what;
    off_t new_size;      ///< what each change makes of the source
    int changed_copies;  ///< how many of the copies see the source change under them
  };
  const Case cases[] = {{"grown", gathered + 300000, 1},
                        {"cut", 400000, 1},
                        {"grown during the copy and again during the next", gathered + 300000, 2}};
  const std::string copy = on_disk(1, "BIG.DAT");
  disks_.insert(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : pty::list_dir(disks_.disk(1)))
      ::unlink(on_disk(1, name).c_str());
    add("BIG.DAT", gathered);
    // Stopped at every write: a copy unnamed until it is whole is known by what the program
    // holds open.
    traced::SteppedRun run(disks_, sources_.path(), {}, {"N", "A:", "C:\\*.*"}, "\r");
    int changes = 0;
    traced::CopyBeingWritten last;
    while (changes < c.changed_copies && run.next_stop()) {
      const auto now = traced::CopyBeingWritten::held_by(run.traced_pid(), disks_.disk(1));
      if (now.is_new_since(last)) {
        ++changes;
        ASSERT_EQ(::truncate(source("BIG.DAT").c_str(), c.new_size + changes - 1), 0);
        pty::set_mtime(source("BIG.DAT"), rewritten_at);
      }
      last = now;
      run.resume();
    }
    ASSERT_EQ(changes, c.changed_copies) << "the copy was never caught in the middle";
    const pty::PlainRun ended = run.finish();
    EXPECT_EQ(ended.status, 0) << ended.err;
    if (c.changed_copies == 1) {
      EXPECT_TRUE(ended.out.ends_with("/DSPAN: $End\r\n")) << ended.out << ended.err;
      EXPECT_TRUE(pty::read_file(copy) == pty::read_file(source("BIG.DAT")))
          << "the copy is not the source as it is";
      EXPECT_EQ(index_on(1), Names{index_line("BIG.DAT", rewritten_at, c.new_size, 1)});
    } else {
      EXPECT_NE(ended.out.find("C:\\BIG.DAT FAILURE! System fault assumed\r\n"), std::string::npos)
          << ended.out;
      EXPECT_TRUE(ended.out.ends_with("/DSPAN: Aborted!\r\n")) << ended.out;
      EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{});
    }
  }
}

TEST_F(ChangedSourceTest, SourceLinkedAtAPromptToTheDisksOwnOlderCopyFailsItsCopy) {
  // The disk holds an older copy of the same size; the source becomes a link to it.
  constexpr pty::LocalTime older = {2020, 1, 2, 3, 4, 0};
  pty::write_sized_file(on_disk(1, "A.TXT"), 5000, 7);
  pty::set_mtime(on_disk(1, "A.TXT"), older);
  add("A.TXT", 5000);
  const auto disk_before = set_run::disk_tree(disks_.disk(1));
  set_run::SetRun& run = start("N", {"C:\\*.*"});
  ASSERT_TRUE(run.wait_for_key());
  ASSERT_EQ(run.disk_asked(), 1);
  ASSERT_EQ(::unlink(source("A.TXT").c_str()), 0);
  ASSERT_EQ(::symlink(on_disk(1, "A.TXT").c_str(), source("A.TXT").c_str()), 0);
  run.insert_and_press(1);
  run.run_to_end();

  EXPECT_TRUE(run.wrote_line("C:\\A.TXT FAILURE! System fault assumed")) << run.session().output();
  EXPECT_TRUE(run.wrote_line("/DSPAN: Aborted!")) << run.session().output();
  EXPECT_TRUE(set_run::disk_tree(disks_.disk(1)) == disk_before) << "the disk was changed";
  EXPECT_EQ(set_run::time_text(pty::mtime(on_disk(1, "A.TXT"))), set_run::time_text(older));
  EXPECT_FALSE(pty::file_exists(on_disk(1, "DSPAN.$$$")));
}

}  // namespace
