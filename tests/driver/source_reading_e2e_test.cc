// Sources are only read: whatever ends a run, a source keeps its mode, and it never changes
// at all because it was copied.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "dos/disk/files.h"
#include "driver/set_run.h"
#include "driver/traced_run.h"
#include "pty/temp_tree.h"

namespace {

using Names = std::vector<std::string>;

/// Everything the host keeps of a file's inode that a change of its mode would touch.
struct Inode {
  mode_t mode = 0;
  struct timespec changed {};

  static Inode of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {info.st_mode & 07777, info.st_ctim};
  }
  bool operator==(const Inode& other) const {
    return mode == other.mode && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec;
  }
};

class SourceReadingTest : public set_run::SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    disks_.insert(1);
  }
};

TEST_F(SourceReadingTest, ReadOnlySourceIsNeverChangedWhateverEndsTheRun) {
  struct Case {
    std::string_view what;
    bool killed;  ///< SIGKILL at the copy's second write
  };
  const Case cases[] = {{"a whole run", false}, {"killed during the copy", true}};
  add("BIG.DAT", 1024 * 1024);
  ASSERT_EQ(::chmod(source("BIG.DAT").c_str(), 0444), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : pty::list_dir(disks_.disk(1)))
      ::unlink(on_disk(1, name).c_str());
    const Inode before = Inode::of(source("BIG.DAT"));
    const Names args = {"N", "A:", "C:\\*.*"};
    if (c.killed) {
      if (const std::string why = traced::unavailable(); !why.empty())
        GTEST_SKIP() << why;
      const std::vector<std::string> copy = {on_disk(1, "BIG.DAT"),
                                             on_disk(1, dos::unfinished_file_name)};
      const pty::PlainRun run =
          traced::run(disks_, sources_.path(), traced::kill_at_write(2, copy), args, "\r");
      ASSERT_EQ(run.status, 128 + 9) << run.out << run.err;
    } else {
      const pty::PlainRun run = set_run::run_plain(disks_, sources_.path(), args, "", "\r");
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(pty::list_dir(disks_.disk(1)), (Names{"BIG.DAT", "DSPAN.$$$"}));
    }
    const Inode after = Inode::of(source("BIG.DAT"));
    EXPECT_EQ(after.mode, 0444u);
    EXPECT_TRUE(after == before) << "the source's inode was changed";
  }
}

}  // namespace
