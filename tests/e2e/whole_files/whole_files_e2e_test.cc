// A run killed while it writes a copy or the index leaves no file that looks whole and isn't:
// an older file of the name stays as it was and mode L lists only what is whole. Where unnamed
// files are made nothing at all is left; elsewhere the unfinished file stays, never removed by a
// later run (no program removes a file it cannot tell for its own), never listed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/disk/files.h"
#include "harness/set_run.h"
#include "harness/traced_run.h"
#include "pty/temp_tree.h"
#include "table/index_file.h"

namespace {

using Names = std::vector<std::string>;

constexpr int killed = 128 + 9;

class WholeFilesTest : public set_run::SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    if (const std::string why = traced::unavailable(); !why.empty())
      GTEST_SKIP() << why;
    disks_.insert(1);
  }

  /// Both names a file `name` on disk 1 is written under.
  std::vector<std::string> written_as(std::string_view name) const {
    return {on_disk(1, name), on_disk(1, dos::unfinished_file_name)};
  }

  /// A run killed at its `nth` write to the file it writes as `name` on disk 1.
  pty::PlainRun killed_run(std::string_view name, int nth, const Names& args,
                           std::string_view keys) {
    return traced::run(disks_, sources_.path(), traced::kill_at_write(nth, written_as(name)), args,
                       keys);
  }

  /// A run killed at the `nth` of `calls` that names `paths` (as the program spells them).
  pty::PlainRun killed_at(const std::string& calls, int nth, const Names& paths, const Names& args,
                          std::string_view keys) {
    Names strace_args = {"-f", "-o", "/dev/null", "-e", "trace=" + calls};
    for (const std::string& path : paths) {
      strace_args.push_back("-P");
      strace_args.push_back(path);
    }
    strace_args.push_back("-e");
    strace_args.push_back("inject=" + calls + ":signal=SIGKILL:when=" + std::to_string(nth));
    return traced::run(disks_, sources_.path(), strace_args, args, keys);
  }

  /// What a killed run leaves on disk 1 beside `names`: nothing where the file had no name.
  static Names with_leftover(Names names) {
    if (pty::without_unnamed_files()) {
      names.emplace_back(dos::unfinished_file_name);
      std::sort(names.begin(), names.end());
    }
    return names;
  }

  /// Mode L over disk 1 alone: the lines it writes there.
  Names log_disk_one() {
    const pty::PlainRun run =
        set_run::run_plain(disks_, sources_.path(), {"L", "A:"}, "", std::string("\r") + "\x1b");
    EXPECT_EQ(run.status, 0) << run.err;
    return index_on(1);
  }

  /// The line of a file of `size` bytes dated as the sources are, on disk 1.
  static std::string line_for(std::string_view name, std::size_t size) {
    return format_index_line(name, {1992, 8, 27, 9, 5}, static_cast<std::int64_t>(size), 1);
  }
};

TEST_F(WholeFilesTest, CopyKilledHalfWayLeavesTheOlderFileAndNothingListed) {
  // Four writes of the target's stream buffer; the second is where the run dies.
  constexpr std::size_t big = 1024 * 1024;
  add("BIG.DAT", big);
  pty::write_sized_file(on_disk(1, "BIG.DAT"), 5000, 7);
  pty::set_mtime(on_disk(1, "BIG.DAT"), a_time);
  const std::string older = pty::read_file(on_disk(1, "BIG.DAT"));

  // An unnamed copy is not to be found by its writes: the run dies at the source's second
  // read, when the first of it is written.
  const pty::PlainRun run = pty::without_unnamed_files()
                                ? killed_run("BIG.DAT", 2, {"N", "A:", "C:\\*.*"}, "\r")
                                : killed_at(std::string(traced::source_reads), 2,
                                            {source("BIG.DAT")}, {"N", "A:", "C:\\*.*"}, "\r");
  ASSERT_EQ(run.status, killed) << run.out << run.err;
  EXPECT_TRUE(pty::read_file(on_disk(1, "BIG.DAT")) == older) << "the older file was touched";
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), with_leftover({"BIG.DAT"}));
  EXPECT_EQ(log_disk_one(), Names{line_for("BIG.DAT", 5000)});
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), with_leftover({"BIG.DAT", "DSPAN.$$$"}));

  // The copy takes the older file's place once it is whole.
  ASSERT_EQ(::unlink(on_disk(1, "DSPAN.$$$").c_str()), 0);
  const pty::PlainRun again =
      set_run::run_plain(disks_, sources_.path(), {"N", "A:", "C:\\*.*"}, "", "\r");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), with_leftover({"BIG.DAT", "DSPAN.$$$"}));
  EXPECT_TRUE(pty::read_file(on_disk(1, "BIG.DAT")) == pty::read_file(source("BIG.DAT")));
  EXPECT_EQ(index_on(1), Names{line_for("BIG.DAT", big)});
}

TEST_F(WholeFilesTest, IndexKilledAtItsWriteLeavesNoPartialIndex) {
  struct Case {
    std::string_view what;
    Names args;
    std::string_view keys;
    bool older_index;  ///< an index of an earlier run is on the disk
    int index_write;   ///< the index's write among the writes under both its names
  };
  // Mode N writes the two copies under the unfinished name before the index.
  const Case cases[] = {
      {"mode N, no index before", {"N", "A:", "C:\\*.*"}, "\r", false, 3},
      {"mode L over the disk's own index", {"L", "A:"}, "\r\x1b", true, 1},
  };
  add("A.TXT", 3000);
  add("B.TXT", 2000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : pty::list_dir(disks_.disk(1)))
      ::unlink(on_disk(1, name).c_str());
    std::string older;
    if (c.older_index) {
      const pty::PlainRun made =
          set_run::run_plain(disks_, sources_.path(), {"N", "A:", "C:\\*.*"}, "", "\r");
      ASSERT_EQ(made.status, 0) << made.err;
      older = pty::read_file(on_disk(1, "DSPAN.$$$"));
      ASSERT_EQ(older.size(), 90u);
    }

    // An unnamed index dies at the last moment before it would take a name, whole.
    const pty::PlainRun run =
        pty::without_unnamed_files()
            ? killed_run("DSPAN.$$$", c.index_write, c.args, c.keys)
            : killed_at("linkat", 1,
                        {disks_.drive_root() + "/DSPAN.$$$",
                         disks_.drive_root() + "/" + std::string(dos::unfinished_file_name)},
                        c.args, c.keys);
    ASSERT_EQ(run.status, killed) << run.out << run.err;
    if (c.older_index)
      EXPECT_EQ(pty::read_file(on_disk(1, "DSPAN.$$$")), older);
    else
      EXPECT_FALSE(pty::file_exists(on_disk(1, "DSPAN.$$$")));

    // Mode L writes the index there again; what the killed run left stays as it is.
    EXPECT_EQ(log_disk_one(), (Names{line_for("A.TXT", 3000), line_for("B.TXT", 2000)}));
    EXPECT_EQ(pty::list_dir(disks_.disk(1)), with_leftover({"A.TXT", "B.TXT", "DSPAN.$$$"}));
  }
}

TEST_F(WholeFilesTest, RunKilledWhileALargeCopyIsSyncedBesideItLeavesTheCopyWholeOrNotAtAll) {
  // A copy this large is synced by the second thread as it closes, while the run names it and
  // goes on: the kill falls somewhere in that.
  add("BIG.DAT", std::size_t{3} << 20);
  const pty::PlainRun run = traced::run(disks_, sources_.path(),
                                        {"-f", "-qq", "-o", "/dev/null", "-e", "trace=fdatasync",
                                         "-e", "inject=fdatasync:signal=SIGKILL:when=1"},
                                        {"N", "A:", "C:\\*.*"}, "\r");
  ASSERT_EQ(run.status, killed) << run.out << run.err;
  // Whether the copy or the index was being written under the unfinished name when the run
  // died, only that name may be left beside the copy; never an index.
  Names left = pty::list_dir(disks_.disk(1));
  std::erase(left, std::string(dos::unfinished_file_name));
  EXPECT_TRUE(left == Names{} || left == Names{"BIG.DAT"}) << testing::PrintToString(left);
  if (pty::file_exists(on_disk(1, "BIG.DAT"))) {
    EXPECT_TRUE(pty::read_file(on_disk(1, "BIG.DAT")) == pty::read_file(source("BIG.DAT")))
        << "a copy named is not whole";
  }
}

TEST_F(WholeFilesTest, UsersOwnFileOfTheUnfinishedNameOutlivesTheRun) {
  // Mode N writes a copy and the index beside a file of the user's, or a link of theirs, that
  // holds the unfinished name.
  add("A.TXT", 3000);
  pty::TempDir elsewhere;
  const std::string theirs = elsewhere / "theirs.txt";
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link" : "a file");
    for (const std::string& name : pty::list_dir(disks_.disk(1)))
      ::unlink(on_disk(1, name).c_str());
    pty::write_file(theirs, "not dspan's");
    const std::string held = on_disk(1, dos::unfinished_file_name);
    if (link)
      ASSERT_EQ(::symlink(theirs.c_str(), held.c_str()), 0);
    else
      pty::write_file(held, "mine");
    const pty::PlainRun run =
        set_run::run_plain(disks_, sources_.path(), {"N", "A:", "C:\\*.*"}, "", "\r");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(pty::list_dir(disks_.disk(1)),
              (Names{"A.TXT", std::string(dos::unfinished_file_name), "DSPAN.$$$"}));
    EXPECT_EQ(pty::read_file(held), link ? "not dspan's" : "mine");
    EXPECT_EQ(pty::read_file(theirs), "not dspan's");
    EXPECT_TRUE(pty::read_file(on_disk(1, "A.TXT")) == pty::read_file(source("A.TXT")));
    EXPECT_EQ(index_on(1), Names{line_for("A.TXT", 3000)});
  }
}

using IndexWriteTest = set_run::SetTest;

TEST_F(IndexWriteTest, LogModeIndexThatRunsOutOfRoomLeavesNoPartialIndex) {
  // Twelve files of one cluster each fill the 8 KB medium of the folder but for 512 bytes, and
  // their index needs 540: a partial index would read as a whole set of eleven files.
  disks_.insert(1);
  const std::string folder = disks_.disk(1) + "/SUB";
  for (int i = 0; i < 12; ++i)
    pty::write_sized_file(folder + "/F" + std::to_string(i) + ".DAT", 512,
                          static_cast<unsigned>(i));
  const Names files = pty::list_dir(folder);
  const pty::PlainRun run = set_run::run_plain(
      disks_, sources_.path(), {"L", "A:\\SUB"}, "1M", "\r\x1b",
      {{"DSPAN_DRIVE_B", disks_.drive_root() + "/SUB"}, {"DSPAN_DRIVE_B_SIZE", "6656"}});

  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.err.find("cannot write the index"), std::string::npos) << run.err;
  EXPECT_EQ(pty::list_dir(folder), files) << "a partial index stayed";
}

}  // namespace
