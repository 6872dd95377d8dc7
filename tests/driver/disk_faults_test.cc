// Every write path of a run meets a failing disk: the copies, the index of each mode, the old
// index's removal, an outdated copy's deletion and renaming, and the free-space query. The disk
// interface's double makes the chosen call fail, so no root and no mounted medium are needed;
// the tmpfs cases in faults_e2e_test.cc check the same against a real filesystem.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "dos/disk/fault_injecting_disk.h"
#include "dos/disk/files.h"
#include "dos/disk/key_wait.h"
#include "driver/command_line.h"
#include "driver/session_state.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

using disk_test::Call;
using disk_test::FaultInjectingDisk;
using Names = std::vector<std::string>;

constexpr std::string_view index_name = "DSPAN.$$$";
constexpr pty::LocalTime gathered_at = {1992, 8, 27, 9, 5, 0};
constexpr pty::LocalTime a_minute_later = {1992, 8, 27, 9, 6, 0};

/// Runs of the whole program in this process: the sources BIG.DAT and SMALL.TXT on drive C, one
/// disk on drive A, keys typed on standard input.
class DiskFaults : public testing::Test {
 protected:
  DiskFaults()
      : sources_("DSPAN_DRIVE_C", dir_ / "source"), disk_drive_("DSPAN_DRIVE_A", dir_ / "disk") {
    test_support::use_utc();
    pty::write_sized_file(source("BIG.DAT"), 40000);
    pty::write_sized_file(source("SMALL.TXT"), 3000);
    pty::set_mtime(source("BIG.DAT"), gathered_at);
    pty::set_mtime(source("SMALL.TXT"), gathered_at);
    pty::write_file(disk(".keep"), "");
  }

  std::string source(std::string_view name) const { return dir_ / ("source/" + std::string(name)); }
  std::string disk(std::string_view name) const { return dir_ / ("disk/" + std::string(name)); }
  /// Where a copy or the index is written until it is whole.
  std::string unfinished() const { return disk(dos::unfinished_file_name); }

  /// The files on the disk.
  Names on_disk() const {
    Names names = pty::list_dir(dir_ / "disk");
    std::erase(names, ".keep");
    return names;
  }

  /// The end a run of `mode` makes with `keys` typed.
  dos::ProgramEnd run(std::string mode, std::string_view keys, std::string destination = "A:") {
    const test_support::TypedKeys typed(keys);
    test_support::CapturedFd console(1);
    SessionState state;
    state.arguments = {std::move(mode), std::move(destination), "C:\\*.*"};
    dos::ProgramEnd end = test_support::end_of([&state] { run_command_line(state); });
    console_ = console.text();
    dos::after_key_wait();
    return end;
  }

  /// A whole set written by mode N, then BIG.DAT made newer than its copy.
  void make_set_with_big_outdated() {
    pty::set_mtime(source("BIG.DAT"), gathered_at);
    test_support::expect_closing_message(run("N", "\r"), "/DSPAN: $End");
    ASSERT_EQ(on_disk(), (Names{"BIG.DAT", std::string(index_name), "SMALL.TXT"}));
    pty::set_mtime(source("BIG.DAT"), a_minute_later);
  }

  pty::TempDir dir_;
  test_support::ScopedEnv sources_;
  test_support::ScopedEnv disk_drive_;
  std::string console_;
};

struct CopyFault {
  Call call;
  int error;
};

TEST_F(DiskFaults, ACopyThatCannotBeWrittenWholeEndsTheRunAndLeavesNoPartOfIt) {
  // BIG.DAT, the largest, is copied first: it is written under the unfinished name and then
  // given its own.
  const CopyFault cases[] = {
      {Call::open, EACCES}, {Call::open, EROFS}, {Call::write, ENOSPC},
      {Call::write, EIO},   {Call::close, EIO},  {Call::rename, EIO},
  };
  for (const CopyFault& c : cases) {
    SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(c.call) << " errno " << c.error);
    FaultInjectingDisk faults;
    faults.fail(c.call, 1, c.error, c.call == Call::rename ? disk("BIG.DAT") : unfinished());
    test_support::expect_closing_message(run("N", "\r"), "/DSPAN: Aborted!");
    EXPECT_EQ(faults.faults_given(), 1);
    EXPECT_NE(console_.find("C:\\BIG.DAT FAILURE! System fault assumed"), std::string::npos)
        << console_;
    EXPECT_EQ(on_disk(), Names{});
  }
}

TEST_F(DiskFaults, AFailedCopyLeavesAReadOnlySourceAsItWas) {
  FaultInjectingDisk faults;
  faults.fail(Call::write, 1, ENOSPC, unfinished());
  ASSERT_EQ(chmod(source("BIG.DAT").c_str(), 0444), 0);
  test_support::expect_closing_message(run("N", "\r"), "/DSPAN: Aborted!");
  struct stat info {};
  ASSERT_EQ(stat(source("BIG.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
}

struct IndexFault {
  Call call;
  int error;
  std::string_view report;  ///< the error report up to the index's path
};

const IndexFault index_faults[] = {
    {Call::open, EROFS, "dspan: cannot create the index "},
    {Call::open, EACCES, "dspan: cannot create the index "},
    {Call::write, ENOSPC, "dspan: cannot write the index "},
    {Call::write, EIO, "dspan: cannot write the index "},
    {Call::close, EIO, "dspan: cannot close the index "},
    {Call::rename, EIO, "dspan: cannot close the index "},
};

/// Puts `fault` on the index, written after `files_before` other files under the unfinished
/// name, and written in `writes_before` writes before the one that fails.
void fail_index(FaultInjectingDisk& faults, const IndexFault& fault, const std::string& unfinished,
                int files_before, int writes_before) {
  switch (fault.call) {
    case Call::rename:
      faults.fail(fault.call, 1, fault.error, index_name);
      break;
    case Call::write:
      faults.fail(fault.call, writes_before + 1, fault.error, unfinished);
      break;
    default:
      faults.fail(fault.call, files_before + 1, fault.error, unfinished);
  }
}

TEST_F(DiskFaults, ANewSetsIndexThatCannotBeWrittenIsReportedAndNotLeftShort) {
  for (const IndexFault& c : index_faults) {
    SCOPED_TRACE(c.report);
    FaultInjectingDisk faults;
    // Each copy goes out in one write at its close.
    fail_index(faults, c, unfinished(), 2, 2);
    const dos::ProgramEnd end = run("N", "\r");
    test_support::expect_error_report(end);
    EXPECT_EQ(end.text.rfind(c.report, 0), 0u) << end.text;
    EXPECT_EQ(faults.faults_given(), 1);
    // The copies are whole; only the index is missing, which log mode can rebuild.
    EXPECT_EQ(on_disk(), (Names{"BIG.DAT", "SMALL.TXT"}));
    for (const std::string& name : on_disk())
      std::remove(disk(name).c_str());
  }
}

TEST_F(DiskFaults, AnUpdatesIndexThatCannotBeWrittenIsReportedAndNotLeftShort) {
  for (const IndexFault& c : index_faults) {
    SCOPED_TRACE(c.report);
    make_set_with_big_outdated();
    FaultInjectingDisk faults;
    // The new BIG.DAT is the one copy before the index.
    fail_index(faults, c, unfinished(), 1, 1);
    const dos::ProgramEnd end = run("U", "\r\rD\r");
    test_support::expect_error_report(end);
    EXPECT_EQ(end.text.rfind(c.report, 0), 0u) << end.text;
    EXPECT_EQ(faults.faults_given(), 1);
    EXPECT_EQ(on_disk(), (Names{"BIG.DAT", "SMALL.TXT"}));
    for (const std::string& name : on_disk())
      std::remove(disk(name).c_str());
  }
}

TEST_F(DiskFaults, LogModesIndexThatCannotBeWrittenIsReportedAndNotLeftShort) {
  for (const IndexFault& c : index_faults) {
    SCOPED_TRACE(c.report);
    pty::write_sized_file(disk("ONE.DAT"), 100);
    pty::write_sized_file(disk("TWO.DAT"), 200);
    pty::write_file(disk(index_name), "an older index\r\n");
    FaultInjectingDisk faults;
    // The second line's write, so that a first line could be left behind.
    fail_index(faults, c, unfinished(), 0, 1);
    const dos::ProgramEnd end = run("L", "\r\x1b");
    test_support::expect_error_report(end);
    EXPECT_EQ(end.text.rfind(c.report, 0), 0u) << end.text;
    EXPECT_EQ(faults.faults_given(), 1);
    // The older index stands as it was until a new one is whole.
    EXPECT_EQ(on_disk(), (Names{std::string(index_name), "ONE.DAT", "TWO.DAT"}));
    EXPECT_EQ(pty::read_file(disk(index_name)), "an older index\r\n");
    for (const std::string& name : on_disk())
      std::remove(disk(name).c_str());
  }
}

TEST_F(DiskFaults, AnOldIndexThatCannotBeRemovedStopsTheUpdateWithTheSetAsItWas) {
  make_set_with_big_outdated();
  const std::string index_before = pty::read_file(disk(index_name));
  FaultInjectingDisk faults;
  faults.fail(Call::remove, 1, EROFS, index_name);
  const dos::ProgramEnd end = run("U", "\r\rD\r");
  test_support::expect_error_report(end);
  EXPECT_EQ(end.text, "dspan: cannot delete the index A:\\" + std::string(index_name));
  EXPECT_EQ(on_disk(), (Names{"BIG.DAT", std::string(index_name), "SMALL.TXT"}));
  EXPECT_EQ(pty::read_file(disk(index_name)), index_before);
}

TEST_F(DiskFaults, AnOutdatedCopyThatCannotBeDeletedEndsTheUpdate) {
  make_set_with_big_outdated();
  FaultInjectingDisk faults;
  faults.fail(Call::remove, 1, EACCES, disk("BIG.DAT"));
  test_support::expect_closing_message(run("U", "\r\rD\r"), "/DSPAN: Delete failure!...Aborted!");
  EXPECT_EQ(faults.faults_given(), 1);
  EXPECT_EQ(on_disk(), (Names{"BIG.DAT", "SMALL.TXT"}));
}

TEST_F(DiskFaults, ARenameThatFailsMovesOnToTheNextName) {
  make_set_with_big_outdated();
  FaultInjectingDisk faults;
  faults.fail(Call::rename, 1, EIO, disk("BIG.DAT"));
  test_support::expect_closing_message(run("U", "\r\rR\r"), "/DSPAN: $End");
  EXPECT_EQ(faults.faults_given(), 1);
  EXPECT_EQ(on_disk(), (Names{"--BIG.DAT", "BIG.DAT", std::string(index_name), "SMALL.TXT"}));
}

TEST_F(DiskFaults, ACopyThatCannotBeRenamedAtAllEndsTheUpdate) {
  make_set_with_big_outdated();
  FaultInjectingDisk faults;
  for (int nth = 1; nth <= 20; ++nth)
    faults.fail(Call::rename, nth, EROFS, disk("BIG.DAT"));
  test_support::expect_closing_message(run("U", "\r\rR\r"), "/DSPAN: Rename failure!");
  // Every name of hyphens was tried, and refused.
  EXPECT_GT(faults.count(Call::rename), 1);
  EXPECT_EQ(faults.faults_given(), faults.count(Call::rename));
  EXPECT_EQ(on_disk(), (Names{"BIG.DAT", "SMALL.TXT"}));
}

TEST_F(DiskFaults, ADiskWhoseFreeSpaceCannotBeAskedTakesNoFile) {
  FaultInjectingDisk faults;
  faults.fail(Call::free_space, 1, EIO, dir_ / "disk");
  // Disk 1 is taken as full, so disk 2 is asked for; the input ends there.
  test_support::expect_closing_message(run("N", "\r"), "/DSPAN: User invoked abort");
  EXPECT_EQ(faults.faults_given(), 1);
  EXPECT_EQ(on_disk(), Names{});
}

TEST_F(DiskFaults, ADirectoryTheDiskRefusesIsAskedForOnAnotherDisk) {
  FaultInjectingDisk faults;
  faults.fail(Call::make_directory, 1, EROFS, "SAVE");
  // Disk 1, then the same disk again at the request for another: the second try makes it.
  const dos::ProgramEnd end = run("N", "\r\r", "A:\\SAVE");
  test_support::expect_closing_message(end, "/DSPAN: $End");
  EXPECT_EQ(faults.faults_given(), 1);
  EXPECT_EQ(pty::list_dir(disk("SAVE")), (Names{"BIG.DAT", std::string(index_name), "SMALL.TXT"}));
}

}  // namespace
