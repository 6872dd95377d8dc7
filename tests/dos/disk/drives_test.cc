#include "dos/disk/drives.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace {

class DriveMapping : public ::testing::Test {
 protected:
  pty::TempDir dir_;
};

TEST_F(DriveMapping, RootIsTheVariableWhenItNamesADirectory) {
  pty::write_file(dir_ / "plain", "x");
  ASSERT_EQ(symlink(dir_.path().c_str(), (dir_ / "link").c_str()), 0);
  struct Case {
    std::optional<std::string> value;
    std::optional<std::string> root;
  };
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

TEST_F(DriveMapping, IsReadAfreshOnEveryCall) {
  pty::TempDir other;
  test_support::ScopedEnv first("DSPAN_DRIVE_Q", dir_.path());
  EXPECT_EQ(dos::drive_root('Q'), dir_.path());
  test_support::ScopedEnv second("DSPAN_DRIVE_Q", other.path());
  EXPECT_EQ(dos::drive_root('Q'), other.path());
}

TEST_F(DriveMapping, LettersOutsideTheAlphabetAreNoDrive) {
  test_support::ScopedEnv drive("DSPAN_DRIVE_Q", dir_.path());
  EXPECT_EQ(dos::drive_root('1'), std::nullopt);
  EXPECT_EQ(dos::drive_root('@'), std::nullopt);
  EXPECT_EQ(dos::host_path("1:\\X"), std::nullopt);
}

TEST_F(DriveMapping, HostPathReplacesTheDriveAndTheBackslashes) {
  test_support::ScopedEnv drive("DSPAN_DRIVE_Q", dir_.path());
  struct Case {
    const char* dos_path;
    std::string host;
  };
  const Case cases[] = {
      {"Q:", dir_.path()},          {"Q:\\", dir_.path()},
      {"q:\\", dir_.path()},        {"Q:SUB", dir_ / "SUB"},
      {"Q:\\SUB", dir_ / "SUB"},    {"Q:\\SUB\\FILE.TXT", dir_ / "SUB/FILE.TXT"},
      {"Q:/SUB/x", dir_ / "SUB/x"}, {"SRC\\MAIN.C", "SRC/MAIN.C"},
      {"..\\UP", "../UP"},          {"/abs/path", "/abs/path"},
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
  EXPECT_EQ(dos::host_path("Q:\\A.TXT\0junk"sv), dir_ / "A.TXT");
}

}  // namespace
