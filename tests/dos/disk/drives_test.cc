/*
 * Checks how DOS paths become host paths through an environment variable that names each drive's
 * root, with temporary directories and links playing the disks. ScopedEnv sets or unsets the
 * variable, and the root, host path and on-drive lookups are then asked against it. A root once
 * looked up is kept until after_key_wait is called or the variable changes, so a test that alters
 * the disk under a drive depends on the exact order of its steps.
 */
#include "dos/disk/drives.h"
#include "dos/host/drive_mapping.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "dos/disk/find.h"
#include "dos/disk/key_wait.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

class DriveMapping : public ::testing::Test {
 protected:
  // The fixture is built anew for each test, so no files or links carry over from one to the next.
  pty::TempDir dir_;
};

TEST_F(DriveMapping, RootIsTheVariableWhenItNamesADirectory) {
  pty::write_file(dir_ / "plain", "x");
  ASSERT_EQ(symlink(dir_.path().c_str(), (dir_ / "link").c_str()), 0);
  struct Case {
    std::optional<std::string> value;
    std::optional<std::string> root;
  };
  // A trailing slash is dropped from the root, but a link is given back as its own path, not as
  // the directory it leads to. A missing path or a plain file gives no root.
  const Case cases[] = {
      {dir_.path(), dir_.path()},       {dir_.path() + "/", dir_.path()},
      {dir_ / "link", dir_ / "link"},  // a disk swapped by re-pointing a link
      {std::nullopt, std::nullopt},     {"", std::nullopt},
      {dir_ / "missing", std::nullopt}, {dir_ / "plain", std::nullopt},
  };
  for (const Case& c : cases) {
    test_support::ScopedEnv drive("DSPAN_DRIVE_Q", c.value);
    EXPECT_EQ(dos::drive_root('Q'), c.root) << c.value.value_or("(unset)");
    EXPECT_EQ(dos::drive_root('q'), c.root) << c.value.value_or("(unset)");
  }
}

TEST_F(DriveMapping, IsKeptUntilTheNextKeyWaitForgetsIt) {
  const std::string disk = dir_ / "disk1";
  const std::string link = dir_ / "drive";
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((disk + "/SUB").c_str(), 0755), 0);
  ASSERT_EQ(symlink(disk.c_str(), link.c_str()), 0);
  test_support::ScopedEnv drive("DSPAN_DRIVE_Q", link);
  EXPECT_EQ(dos::drive_root('Q'), link);
  // SUB passes here as a real directory. The last check of this test asks for the same path once
  // SUB is a link, and would wrongly succeed if this answer were still kept.
  EXPECT_TRUE(dos::host_path_to_change("Q:\\SUB\\X").status.ok());

  // The disk taken out and a link put where its folder was: nothing is looked up again until
  // the key wait has forgotten the mapping.
  ASSERT_EQ(rename(disk.c_str(), (dir_ / "away").c_str()), 0);
  // The link now leads nowhere, so only the kept mapping can give this answer.
  EXPECT_EQ(dos::drive_root('Q'), link);
  dos::after_key_wait();
  EXPECT_EQ(dos::drive_root('Q'), std::nullopt);
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  ASSERT_EQ(symlink((dir_ / "away").c_str(), (disk + "/SUB").c_str()), 0);
  // Forgets the lookup made while the link led nowhere, before the new directory is asked for.
  dos::after_key_wait();
  EXPECT_EQ(dos::drive_root('Q'), link);
  EXPECT_EQ(dos::host_path_to_change("Q:\\SUB\\X").status, dos::error::access_denied);
}

TEST_F(DriveMapping, AnotherVariableIsAnotherDriveAtOnce) {
  pty::TempDir other;
  test_support::ScopedEnv first("DSPAN_DRIVE_Q", dir_.path());
  EXPECT_EQ(dos::drive_root('Q'), dir_.path());
  // No key wait comes between the two lookups: the changed value alone has to bring the new root,
  // even though the old one was already looked up.
  test_support::ScopedEnv second("DSPAN_DRIVE_Q", other.path());
  EXPECT_EQ(dos::drive_root('Q'), other.path());
}

TEST_F(DriveMapping, LettersOutsideTheAlphabetAreNoDrive) {
  test_support::ScopedEnv drive("DSPAN_DRIVE_Q", dir_.path());
  EXPECT_EQ(dos::drive_root('1'), std::nullopt);
  // `@` comes just before `A` in ASCII, so it catches a range check that is off by one.
  EXPECT_EQ(dos::drive_root('@'), std::nullopt);
  EXPECT_EQ(dos::host_path("1:\\X"), std::nullopt);
}

TEST_F(DriveMapping, HostPathReplacesTheDriveAndTheBackslashes) {
  test_support::ScopedEnv drive("DSPAN_DRIVE_Q", dir_.path());
  struct Case {
    const char* dos_path;
    std::string host;
  };
  // On a drive, `.` and `..` are worked out by name and cannot climb above the root: `Q:\A\..\B`
  // gives B although no A exists, and `Q:\..\..\X` gives X. A path without a drive letter only has
  // its backslashes turned, so `..\UP` keeps its `..`.
  const Case cases[] = {
      {"Q:", dir_.path()},           {"Q:\\", dir_.path()},
      {"q:\\", dir_.path()},         {"Q:SUB", dir_ / "SUB"},
      {"Q:\\SUB", dir_ / "SUB"},     {"Q:\\SUB\\FILE.TXT", dir_ / "SUB/FILE.TXT"},
      {"Q:/SUB/x", dir_ / "SUB/x"},  {"SRC\\MAIN.C", "SRC/MAIN.C"},
      {"..\\UP", "../UP"},           {"/abs/path", "/abs/path"},
      {"Q:\\..", dir_.path()},       {"Q:\\..\\..\\X", dir_ / "X"},
      {"Q:..\\X", dir_ / "X"},       {"Q:\\A\\..\\B", dir_ / "B"},
      {"Q:\\.\\A\\.\\", dir_ / "A"}, {"Q:\\A\\\\B", dir_ / "A/B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::host_path(c.dos_path), c.host) << c.dos_path;
  }
}

TEST_F(DriveMapping, HostPathOfAMissingDriveIsNothing) {
  test_support::ScopedEnv drive("DSPAN_DRIVE_Q", std::nullopt);
  EXPECT_EQ(dos::host_path("Q:\\FILE"), std::nullopt);
  EXPECT_EQ(dos::host_path("Q:"), std::nullopt);
}

TEST_F(DriveMapping, HostPathStopsAtANul) {
  using namespace std::string_view_literals;
  test_support::ScopedEnv drive("DSPAN_DRIVE_Q", dir_.path());
  // The sv suffix keeps the characters after the zero byte in the view; a plain literal would end
  // at the zero and the case would test nothing.
  EXPECT_EQ(dos::host_path("Q:\\A.TXT\0junk"sv), dir_ / "A.TXT");
}

TEST_F(DriveMapping, PathToChangeGoesThroughNoLinkBelowTheRoot) {
  pty::TempDir outside;
  ASSERT_EQ(mkdir((dir_ / "SUB").c_str(), 0755), 0);
  ASSERT_EQ(symlink(outside.path().c_str(), (dir_ / "LINK").c_str()), 0);
  ASSERT_EQ(symlink(outside.path().c_str(), (dir_ / "SUB/DEEP").c_str()), 0);
  pty::write_file(dir_ / "FILE", "x");
  test_support::ScopedEnv drive("DSPAN_DRIVE_Q", dir_.path());
  struct Case {
    const char* dos_path;
    std::string host;  ///< empty when refused
    int error;
  };
  // The last name may be missing or be a link itself. Among the names before it, a link gives
  // access_denied, while a missing name or a plain file gives path_not_found. A path without a
  // drive is not held to this: SRC is not made here, yet `SRC\X` succeeds.
  const Case cases[] = {
      {"Q:\\NEW.TXT", dir_ / "NEW.TXT", 0},
      {"Q:\\SUB\\NEW.TXT", dir_ / "SUB/NEW.TXT", 0},
      {"Q:\\LINK", dir_ / "LINK", 0},  // the link itself, never what it leads to
      {"Q:\\..\\SUB\\..\\NEW.TXT", dir_ / "NEW.TXT", 0},
      {"Q:\\LINK\\NEW.TXT", "", dos::error::access_denied},
      {"Q:\\SUB\\DEEP\\NEW.TXT", "", dos::error::access_denied},
      {"Q:\\LINK\\..\\NEW.TXT", dir_ / "NEW.TXT", 0},  // ".." is taken by name, as on DOS
      {"Q:\\MISSING\\NEW.TXT", "", dos::error::path_not_found},
      {"Q:\\FILE\\NEW.TXT", "", dos::error::path_not_found},
      {"R:\\NEW.TXT", "", dos::error::invalid_drive},
      {"SRC\\X", "SRC/X", 0},
  };
  test_support::ScopedEnv no_drive("DSPAN_DRIVE_R", std::nullopt);
  for (const Case& c : cases) {
    const dos::PathToChange path = dos::host_path_to_change(c.dos_path);
    EXPECT_EQ(path.status, c.error) << c.dos_path;
    EXPECT_EQ(path.host, c.host) << c.dos_path;
  }
}

TEST_F(DriveMapping, FilesOnTheDriveAreKnownThroughLinksOnEitherSide) {
  pty::TempDir elsewhere;
  const std::string disk = dir_ / "disk";
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  ASSERT_EQ(symlink(disk.c_str(), (dir_ / "drive").c_str()), 0);
  ASSERT_EQ(symlink(disk.c_str(), (elsewhere / "to-disk").c_str()), 0);
  pty::write_file(disk + "/ON.TXT", "x");
  pty::write_file(elsewhere / "OFF.TXT", "x");
  pty::write_file(dir_ / "diskette/X", "x");
  ASSERT_EQ(symlink((disk + "/ON.TXT").c_str(), (elsewhere / "ON-LINK").c_str()), 0);
  // The root is itself a link, so both the root and the path asked about have to be followed
  // before they can be compared: `drive/ON.TXT` and `to-disk/ON.TXT` both lead to `disk/ON.TXT`.
  test_support::ScopedEnv drive("DSPAN_DRIVE_Q", dir_ / "drive");
  struct Case {
    std::string host_path;
    bool on_drive;
  };
  // What counts is where the path leads, not where it is written: ON-LINK sits in the other
  // directory but its target is on the disk. A file that does not exist yet is judged by the
  // directory it would be in.
  const Case cases[] = {
      {disk + "/ON.TXT", true},
      {dir_ / "drive/ON.TXT", true},
      {elsewhere / "to-disk/ON.TXT", true},
      {elsewhere / "ON-LINK", true},
      {disk + "/NOT-YET.TXT", true},
      {elsewhere / "OFF.TXT", false},
      {dir_ / "diskette/X", false},  // a name that only begins like the root
      {disk, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::lies_on_drive(c.host_path, 'Q'), c.on_drive) << c.host_path;
    EXPECT_FALSE(dos::lies_on_drive(c.host_path, 'R')) << c.host_path;
  }
}

TEST_F(DriveMapping, FilesJustFoundAreKnownThroughTheirLinks) {
  // Gathering asks of each file straight after the search found it, as here.
  pty::TempDir elsewhere;
  const std::string disk = dir_ / "disk";
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  pty::write_file(disk + "/ON.TXT", "x");
  pty::write_file(elsewhere / "OFF.TXT", "x");
  ASSERT_EQ(symlink((disk + "/ON.TXT").c_str(), (elsewhere / "ON-LINK").c_str()), 0);
  ASSERT_EQ(symlink((elsewhere / "OFF.TXT").c_str(), (elsewhere / "OFF-LINK").c_str()), 0);
  test_support::ScopedEnv drive("DSPAN_DRIVE_Q", disk);
  // Keyed by name, because the order in which the search gives the files is not part of what is
  // checked.
  const std::map<std::string, bool> on_drive = {
      {"OFF-LINK", false}, {"OFF.TXT", false}, {"ON-LINK", true}};
  const std::string pattern = elsewhere / "*.*";
  dos::FindRecord found;
  std::map<std::string, bool> seen;
  for (dos::Status result = dos::find_first(pattern, found); result.ok();
       result = dos::find_next(found)) {
    // The search may also give the directory's own two entries, which are not among the files
    // expected.
    if (found.name != "." && found.name != "..")
      seen[found.name] = dos::lies_on_drive(elsewhere / found.name, 'Q');
  }
  EXPECT_EQ(seen, on_drive);
}

}  // namespace
