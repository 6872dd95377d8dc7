// Disks that fill up, refuse writing or go away while a set is being made: the run stops
// cleanly and leaves neither a short copy, nor an index, nor a changed source behind.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "harness/fault_fixture.h"
#include "harness/set_run.h"
#include "pty/temp_tree.h"

namespace {

using Names = std::vector<std::string>;
using set_run::Environment;
using set_run::SetRun;

class FaultTest : public set_run::SetTest {
 protected:
  /// Two files that take a disk each, in mode N.
  SetRun& start_two_disk_set() {
    add("A.DAT", 10 * 1024);
    add("B.DAT", 9 * 1024);
    return start("N", {"C:\\*.*"});
  }

  /// Starts dspan in `mode` with `destination`, the disk size and more of the environment.
  SetRun& start_at(std::string_view mode, std::string_view destination, const Names& specifications,
                   const std::string& disk_size, const Environment& more = {}) {
    Names args = {std::string(mode), std::string(destination)};
    args.insert(args.end(), specifications.begin(), specifications.end());
    run_.reset();
    run_.emplace(disks_, sources_.path(), args, disk_size, more);
    return *run_;
  }

  /// A read-only source, which no way out of a run may leave changed.
  fault::FileState add_read_only(std::string_view name, std::size_t size) {
    add(name, size);
    ::chmod(source(name).c_str(), 0444);
    return fault::FileState::of(source(name));
  }

  /// Expects the run to have stopped at the copy of `source_path` with nothing of it left.
  void expect_aborted_copy(SetRun& run, std::string_view source_path) {
    const std::string failure = std::string(source_path) + " FAILURE! System fault assumed";
    EXPECT_TRUE(run.wrote_line(failure)) << run.session().output();
    EXPECT_TRUE(run.wrote_line("/DSPAN: Aborted!")) << run.session().output();
    // The user reads both lines below the window once the program has ended.
    const std::string screen = run.session().screen_text();
    EXPECT_NE(screen.find(failure), std::string::npos) << screen;
    EXPECT_NE(screen.find("/DSPAN: Aborted!"), std::string::npos) << screen;
    for (int row = 1; row <= 25; ++row) {
      if (run.session().row_text(row).rfind(failure, 0) != 0)
        continue;
      // Below the window, in the terminal's own colours rather than the window's.
      EXPECT_EQ(run.session().cell(row, 1).foreground, -1);
      EXPECT_EQ(run.session().cell(row, 1).background, -1);
    }
    EXPECT_EQ(disks_with_index(3), std::vector<int>{});
  }
};

TEST_F(FaultTest, RealDiskFillingUpDuringACopyRemovesTheShortCopy) {
  // The drive's root has room; the folder the copies go to is a filesystem of its own that
  // runs out part way through the file.
  const std::string folder = disks_.disk(1) + "/SUB";
  std::filesystem::create_directories(folder);
  fault::TmpfsMount small(folder, "size=300k");
  if (!small.mounted())
    GTEST_SKIP() << small.why();
  const fault::FileState before = add_read_only("BIG.DAT", 400 * 1024);
  SetRun& run = start_at("N", "A:\\SUB", {"C:\\*.*"}, "");

  EXPECT_EQ(run.run_to_end(), 0);
  expect_aborted_copy(run, "C:\\BIG.DAT");
  EXPECT_EQ(pty::list_dir(folder), Names{}) << "the short copy stayed";
  fault::expect_unchanged(source("BIG.DAT"), before);
}

TEST_F(FaultTest, SimulatedDiskFillingUpDuringACopyRemovesTheShortCopy) {
  // Drive A measures 1 MB free, but the folder the copies go to is a medium of 8 KB of its own
  // (drive B), so the 12 KB file runs out part way, as on a real disk.
  std::filesystem::create_directories(disks_.disk(1) + "/SUB");
  const fault::FileState before = add_read_only("BIG.DAT", 12 * 1024);
  SetRun& run =
      start_at("N", "A:\\SUB", {"C:\\*.*"}, "1M",
               {{"DSPAN_DRIVE_B", disks_.drive_root() + "/SUB"}, {"DSPAN_DRIVE_B_SIZE", "8K"}});

  EXPECT_EQ(run.run_to_end(), 0);
  expect_aborted_copy(run, "C:\\BIG.DAT");
  EXPECT_EQ(pty::list_dir(disks_.disk(1) + "/SUB"), Names{}) << "the short copy stayed";
  fault::expect_unchanged(source("BIG.DAT"), before);
}

TEST_F(FaultTest, IndexThatRunsOutOfRoomIsNotLeftHalfWritten) {
  // Twelve files of one cluster each fill the 8 KB medium of the folder but for 512 bytes, and
  // their index needs 540: a partial index would read as a whole set of eleven files.
  std::filesystem::create_directories(disks_.disk(1) + "/SUB");
  for (int i = 0; i < 12; ++i)
    add("F" + std::to_string(i) + ".DAT", 512, a_time, static_cast<unsigned>(i));
  SetRun& run =
      start_at("N", "A:\\SUB", {"C:\\*.*"}, "1M",
               {{"DSPAN_DRIVE_B", disks_.drive_root() + "/SUB"}, {"DSPAN_DRIVE_B_SIZE", "6656"}});

  EXPECT_EQ(run.run_to_end(), 1);
  EXPECT_NE(run.session().output().find("cannot write the index"), std::string::npos)
      << run.session().output();
  EXPECT_FALSE(pty::file_exists(disks_.disk(1) + "/SUB/DSPAN.$$$"))
      << "a short index stayed on the disk";
  EXPECT_EQ(pty::list_dir(disks_.disk(1) + "/SUB").size(), 12u);
}

TEST_F(FaultTest, AnotherWriterWhileThePromptWaitsIsMeasured) {
  add("A.DAT", 10 * 1024);
  add("B.DAT", 8 * 1024);
  add("D.DAT", 7 * 1024);
  add("C.DAT", 6 * 1024);
  SetRun& run = start("N", {"C:\\*.*"});
  ASSERT_TRUE(run.wait_for_key());
  run.insert_and_press(1);
  ASSERT_TRUE(run.wait_for_key());
  ASSERT_EQ(run.disk_asked(), 2);
  // Disk 1 is full; disk 2 comes with 4 KB already taken by someone else.
  pty::write_sized_file(on_disk(2, "OTHER.DAT"), 4 * 1024);
  const std::string other = pty::read_file(on_disk(2, "OTHER.DAT"));
  EXPECT_EQ(run.run_to_end(), 0);

  EXPECT_EQ(run.asked, (std::vector<int>{2, 3}));
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), (Names{"A.DAT", "C.DAT"}));
  EXPECT_EQ(pty::list_dir(disks_.disk(2)), (Names{"B.DAT", "OTHER.DAT"}));
  EXPECT_EQ(pty::list_dir(disks_.disk(3)), (Names{"D.DAT", "DSPAN.$$$"}));
  EXPECT_EQ(pty::read_file(on_disk(2, "OTHER.DAT")), other);
}

/// A disk that refuses writing, with or without an older file of a copy's name and size.
struct ProtectedCase {
  std::string_view name;
  bool older_copy_there;
  std::string_view failing;  ///< the copy that is found failed
};

TEST_F(FaultTest, WriteProtectedDiskStopsTheSetWithNothingWritten) {
  // With the older A.DAT taking 10 KB of the 32 KB disk, B.DAT no longer fits and A.DAT is
  // copied first; a copy taken for done would leave the older content listed as the new one.
  const ProtectedCase cases[] = {{"empty disk", false, "C:\\B.DAT"},
                                 {"older copy of the same size", true, "C:\\A.DAT"}};
  for (const ProtectedCase& c : cases) {
    SCOPED_TRACE(c.name);
    pty::DiskSet disks(3);
    pty::TempDir sources;
    fault::TmpfsMount medium(disks.disk(1), "size=300k");
    if (!medium.mounted())
      GTEST_SKIP() << medium.why();
    if (c.older_copy_there)
      pty::write_sized_file(disks.disk(1) + "/A.DAT", 10 * 1024, 99);
    ASSERT_TRUE(medium.protect()) << "cannot remount read-only";
    const auto disk_before = set_run::snapshot(disks.disk(1));
    pty::write_sized_file(sources / "A.DAT", 10 * 1024, 1);
    pty::write_sized_file(sources / "B.DAT", 24 * 1024, 2);
    fault::ScopedWorkingDirectory cwd;

    SetRun run(disks, sources.path(), {"N", "A:", "C:\\*.*"}, "32K");
    EXPECT_EQ(run.run_to_end(), 0);
    EXPECT_TRUE(run.wrote_line(std::string(c.failing) + " FAILURE! System fault assumed"))
        << run.session().output();
    EXPECT_TRUE(run.wrote_line("/DSPAN: Aborted!")) << run.session().output();
    EXPECT_EQ(run.asked, std::vector<int>{1});
    EXPECT_EQ(set_run::snapshot(disks.disk(1)), disk_before);
    EXPECT_EQ(pty::list_dir(disks.disk(2)), Names{});
    EXPECT_EQ(pty::list_dir(cwd.path()), Names{});
  }
}

TEST_F(FaultTest, DiskTakenOutAtThePromptIsAskedForAgain) {
  fault::ScopedWorkingDirectory cwd;
  SetRun& run = start_two_disk_set();
  ASSERT_TRUE(run.wait_for_key());
  run.insert_and_press(1);
  ASSERT_TRUE(run.wait_for_key());
  ASSERT_EQ(run.disk_asked(), 2);
  // The drive is left empty: the program says so and waits for a disk, as often as it takes.
  for (int attempt = 0; attempt < 2; ++attempt) {
    run.insert_and_press(0);
    ASSERT_TRUE(run.wait_for_key());
    EXPECT_TRUE(run.prompts("Drive A: is not ready")) << run.session().screen_text();
  }
  EXPECT_EQ(pty::list_dir(cwd.path()), Names{});
  run.insert_and_press(2);
  EXPECT_EQ(run.run_to_end(), 0);

  EXPECT_TRUE(run.wrote_line("/DSPAN: $End")) << run.session().output();
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{"A.DAT"});
  EXPECT_EQ(pty::list_dir(disks_.disk(2)), (Names{"B.DAT", "DSPAN.$$$"}));
  EXPECT_EQ(pty::list_dir(disks_.disk(3)), Names{});
  EXPECT_EQ(pty::list_dir(cwd.path()), Names{});
}

TEST_F(FaultTest, EscapeWithTheDriveEmptyStopsWithNothingWritten) {
  fault::ScopedWorkingDirectory cwd;
  SetRun& run = start_two_disk_set();
  ASSERT_TRUE(run.wait_for_key());
  run.insert_and_press(1);
  ASSERT_TRUE(run.wait_for_key());
  run.insert_and_press(0);
  ASSERT_TRUE(run.wait_for_key());
  ASSERT_TRUE(run.prompts("Drive A: is not ready")) << run.session().screen_text();
  run.press(set_run::escape);

  EXPECT_EQ(run.session().wait_exit(), 0);
  EXPECT_TRUE(run.wrote_line("/DSPAN: User invoked abort")) << run.session().output();
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{"A.DAT"});
  EXPECT_EQ(pty::list_dir(disks_.disk(2)), Names{});
  EXPECT_EQ(pty::list_dir(cwd.path()), Names{});
}

/// A run with drive A naming a folder that is not there, as a disk taken out: what the prompts
/// show, and how Escape ends it.
struct UnmappedCase {
  std::string_view mode;
  std::string_view prompt;  ///< what the box shows once a key was pressed with no drive
  int status;
  std::string_view closing;  ///< on standard output, or the start of the report on standard error
};

TEST_F(FaultTest, DriveNamingNoFolderIsNotReadyAndEscapeEndsTheRun) {
  const UnmappedCase cases[] = {
      {"N", "Drive A: is not ready", 0, "/DSPAN: User invoked abort"},
      {"U", "DSPAN.$$$ file not found", 0, "/DSPAN: User invoked abort"},
      {"L", "Press <ESCAPE> to end, or", 1, "dspan: "},
  };
  add("A.DAT", 1024);
  disks_.insert(1);
  for (const UnmappedCase& c : cases) {
    SCOPED_TRACE(c.mode);
    fault::ScopedWorkingDirectory cwd;
    const std::string missing = disks_.drive_root() + "-missing";
    SetRun& run = start_at(c.mode, "A:", {"C:\\*.*"}, "16K", {{"DSPAN_DRIVE_A", missing}});
    ASSERT_TRUE(run.wait_for_key());
    for (int attempt = 0; attempt < 2; ++attempt) {
      run.press(set_run::enter);
      ASSERT_TRUE(run.wait_for_key()) << run.session().screen_text();
    }
    EXPECT_NE(run.session().screen_text().find(std::string(c.prompt)), std::string::npos)
        << run.session().screen_text();
    run.press(set_run::escape);
    EXPECT_EQ(run.session().wait_exit(), c.status);
    EXPECT_NE(run.session().output().find(std::string(c.closing)), std::string::npos)
        << run.session().output();
    EXPECT_EQ(pty::list_dir(cwd.path()), Names{});
    EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{});
  }
}

}  // namespace
