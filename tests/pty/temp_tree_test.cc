/*
 * Checks the file helpers against the real file system, with each test working inside its own
 * TempDir or DiskSet. The directory tests look at uniqueness, placement and removal, the file
 * tests write and read back contents, times and names, and the disk tests write through the drive
 * link and look for the result in the disk's own directory. ScopedEnv changes TMPDIR or TZ for the
 * tests that depend on them.
 */
#include "pty/temp_tree.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using pty::DiskSet;
using pty::LocalTime;
using pty::TempDir;

/// Sets an environment variable for the scope, then puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied, because the setenv() that follows may invalidate the pointer from
    // getenv().
    if (const char* old = ::getenv(name))
      old_ = old;
    ::setenv(name, value.c_str(), 1);
    ::tzset();
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
    ::tzset();
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(TempDir, IsRemovedWithEverythingInItEvenWhenWriteProtected) {
  std::string path;
  {
    TempDir dir;
    path = dir.path();
    pty::write_file(dir / "a/b/deep.txt", "x");
    pty::write_file(dir / "locked/file", "y");
    // Entries cannot be removed from a directory without write permission, so an ordinary user's
    // clean-up has to restore it first. The read-only file below is no obstacle, since removal
    // depends on its directory.
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0500), 0);
    ASSERT_EQ(::chmod((dir / "a/b/deep.txt").c_str(), 0400), 0);
  }
  EXPECT_FALSE(pty::file_exists(path));
}

TEST(TempDir, TwoAreDistinctAndUnderTmpdir) {
  TempDir outer;
  // The optional allows TMPDIR to be put back by reset() before the checks, while both directories
  // still exist.
  std::optional<ScopedEnv> tmpdir(std::in_place, "TMPDIR", outer.path());
  TempDir first;
  TempDir second;
  tmpdir.reset();
  EXPECT_NE(first.path(), second.path());
  // rfind() from position 0 can match only at the start, so 0 means that the path begins with the
  // outer directory.
  EXPECT_EQ(first.path().rfind(outer.path() + "/", 0), 0u);
  EXPECT_EQ(pty::list_dir(outer.path()).size(), 2u);
}

TEST(Files, WriteReadAndExistence) {
  TempDir dir;
  // The explicit length of 9 keeps the zero byte and what follows; without it the string would end
  // after "bin".
  const std::string content("bin\0ary\r\n", 9);
  pty::write_file(dir / "sub/dir/f.bin", content);
  EXPECT_EQ(pty::read_file(dir / "sub/dir/f.bin"), content);
  EXPECT_TRUE(pty::file_exists(dir / "sub/dir"));
  EXPECT_FALSE(pty::file_exists(dir / "sub/missing"));
  // Shorter than before, so any old bytes left behind would show.
  pty::write_file(dir / "sub/dir/f.bin", "short");
  EXPECT_EQ(pty::read_file(dir / "sub/dir/f.bin"), "short");
  EXPECT_THROW(pty::read_file(dir / "missing"), std::runtime_error);
}

TEST(Files, SizedFilesAreRepeatableBySeed) {
  TempDir dir;
  pty::write_sized_file(dir / "a", 100000, 7);
  pty::write_sized_file(dir / "b", 100000, 7);
  pty::write_sized_file(dir / "c", 100000, 8);
  pty::write_sized_file(dir / "empty", 0);
  const std::string a = pty::read_file(dir / "a");
  EXPECT_EQ(a.size(), 100000u);
  EXPECT_EQ(a, pty::read_file(dir / "b"));
  EXPECT_NE(a, pty::read_file(dir / "c"));
  // Some byte differs from the first, so the content is not one value repeated.
  EXPECT_NE(a.find_first_not_of(a[0]), std::string::npos);
  EXPECT_EQ(pty::read_file(dir / "empty"), "");
}

TEST(Files, ModificationTimeInLocalTime) {
  const LocalTime times[] = {
      {1992, 12, 1, 13, 45, 30},
      {1980, 1, 1, 0, 0, 0},
      {2024, 2, 29, 23, 59, 58},
      {2024, 7, 1, 12, 0, 1},  // summer time where the zone has one
  };
  for (const char* zone : {"UTC", "Europe/Berlin"}) {
    // Set before any time is converted, since both set_mtime() and mtime() work in the current
    // zone. In Berlin the July time has another offset than the December one, yet both must come
    // back unchanged.
    ScopedEnv tz("TZ", zone);
    TempDir dir;
    pty::write_file(dir / "f", "x");
    for (const LocalTime& t : times) {
      pty::set_mtime(dir / "f", t);
      LocalTime back = pty::mtime(dir / "f");
      EXPECT_EQ(
          std::vector<int>({back.year, back.month, back.day, back.hour, back.minute, back.second}),
          std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}))
          << zone;
    }
  }
}

TEST(Files, ListDirIsSortedWithoutDots) {
  TempDir dir;
  // "sub/x" makes the directory "sub", which is listed without its content. The order goes by byte
  // value: "." before capitals before small letters.
  for (const char* name : {"b", "A", "a", ".hidden", "sub/x"})
    pty::write_file(dir / name, "");
  EXPECT_EQ(pty::list_dir(dir.path()), (std::vector<std::string>{".hidden", "A", "a", "b", "sub"}));
}

TEST(DiskSet, DriveRootFollowsTheInsertedDisk) {
  DiskSet disks(3);
  EXPECT_EQ(disks.inserted(), 0);
  struct stat info {};
  // stat() follows the link, so it fails while the link leads nowhere.
  EXPECT_NE(::stat(disks.drive_root().c_str(), &info), 0) << "starts with no disk";

  for (int number : {2, 1, 3}) {
    disks.insert(number);
    EXPECT_EQ(disks.inserted(), number);
    const std::string name = "on" + std::to_string(number);
    pty::write_file(disks.drive_root() + "/" + name, "x");
    EXPECT_TRUE(pty::file_exists(disks.disk(number) + "/" + name));
    // Exactly one name shows that files written for the other disks did not land on this one.
    EXPECT_EQ(pty::list_dir(disks.drive_root()), std::vector<std::string>{name});
  }

  disks.insert(0);
  EXPECT_NE(::stat(disks.drive_root().c_str(), &info), 0);
  EXPECT_EQ(pty::list_dir(disks.disk(1)), std::vector<std::string>{"on1"});
}

TEST(DiskSet, DisksBeyondTheFirstCountAreMadeWhenAskedFor) {
  DiskSet disks(1);
  // insert() gets its target from disk(), which creates the directory of disk 5 on the way.
  disks.insert(5);
  struct stat info {};
  ASSERT_EQ(::stat(disks.drive_root().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_TRUE(pty::list_dir(disks.drive_root()).empty());
}

}  // namespace
