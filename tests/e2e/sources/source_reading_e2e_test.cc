// Sources are only read: whatever ends a run, a source keeps its mode, and it never changes
// at all because it was copied.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "dos/disk/files.h"
#include "harness/set_run.h"
#include "harness/traced_run.h"
#include "pty/temp_tree.h"

namespace {

using Names = std::vector<std::string>;

/// Everything the host keeps of a file's inode that a change of its mode would touch.
struct Inode {
  mode_t mode = 0;
  // The kernel sets this time on every chmod, so a mode changed and put back still shows: 0444 to
  // 0644 to 0444 gives equal modes but a later time. Reading the file leaves it alone.
  struct timespec changed {};

  static Inode of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // The mask drops the file type bits, so a regular file of mode 0444 gives 0444 and not
    // 0100444. When stat fails, the zeroed fields are returned and the test goes on.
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

// Both cases use the same source, made read-only once. The whole run comes first, so it is still
// checked on a host where tracing is unavailable and the second case skips.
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
    // Taken after the test's own chmod, which moves the change time too, and just before the run,
    // so that a difference can only come from the run.
    const Inode before = Inode::of(source("BIG.DAT"));
    const Names args = {"N", "A:", "C:\\*.*"};
    if (c.killed) {
      if (const std::string why = traced::unavailable(); !why.empty())
        GTEST_SKIP() << why;
      // At the source's second read the first of it is written, with a name or without.
      const std::vector<std::string> strace_args = {
          "-f",
          "-o",
          "/dev/null",
          "-e",
          "trace=" + std::string(traced::source_reads),
          "-P",
          source("BIG.DAT"),
          "-e",
          "inject=" + std::string(traced::source_reads) + ":signal=SIGKILL:when=2"};
      const pty::PlainRun run = traced::run(disks_, sources_.path(), strace_args, args, "\r");
      // 128 + 9 stands for an end by signal 9, SIGKILL. With another status the copy was not cut
      // short, and the inode check below would prove nothing about a killed run.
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

TEST_F(SourceReadingTest, SourceChangedDuringItsCopyIsCopiedAgainOnce) {
  if (const std::string why = traced::unavailable(); !why.empty())
    GTEST_SKIP() << why;
  struct Case {
    std::string_view what;
    // With 1 the second copy is left in peace and the run succeeds; with 2 the second is spoiled
    // as well and the run gives up.
    int changed_copies;  ///< how many of the copies see the source change under them
  };
  const Case cases[] = {{"changed during the first copy", 1},
                        {"changed again during the second", 2}};
  constexpr std::size_t size = 1024 * 1024;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : pty::list_dir(disks_.disk(1)))
      ::unlink(on_disk(1, name).c_str());
    // Written anew for each case, because the case before has overwritten the start of the source
    // and moved its date.
    add("BIG.DAT", size);
    traced::SteppedRun run(disks_, sources_.path(), {}, {"N", "A:", "C:\\*.*"}, "\r");
    // Stopped at every write; a new copy shows as a new file the program holds open.
    int changes = 0;
    traced::CopyBeingWritten last;
    // The count is tested first, so after the last change no further stop is awaited and finish()
    // lets the program run on undisturbed.
    while (changes < c.changed_copies && run.next_stop()) {
      const auto now = traced::CopyBeingWritten::held_by(run.traced_pid(), disks_.disk(1));
      if (now.is_new_since(last)) {
        // Bytes already copied rewritten in place, within the same minute as the gathered date.
        ++changes;
        // The seed is 11 for the first change and 12 for the second, so each writes different
        // bytes. The helper file is gone again before the program resumes.
        pty::write_sized_file(source("BIG.DAT") + ".new", 4096, 10 + changes);
        const std::string bytes = pty::read_file(source("BIG.DAT") + ".new");
        // Opened without O_TRUNC: the source keeps its inode and its full 1 MiB, so neither a new
        // file nor a new size gives the change away.
        const int fd = ::open(source("BIG.DAT").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), 4096);
        ::close(fd);
        ::unlink((source("BIG.DAT") + ".new").c_str());
        // The seconds are 43, then 53, so each change has its own date. A third would give 63 and
        // leave the minute.
        pty::set_mtime(source("BIG.DAT"), {1992, 8, 27, 9, 5, 33 + 10 * changes});
      }
      last = now;
      run.resume();
    }
    ASSERT_EQ(changes, c.changed_copies) << "the copy was never caught in the middle";
    const pty::PlainRun ended = run.finish();
    EXPECT_EQ(ended.status, 0) << ended.err;
    if (c.changed_copies == 1) {
      // Compared inside EXPECT_TRUE so that a failure does not print two files of 1 MiB. A copy of
      // old first bytes with the unchanged rest would differ here.
      EXPECT_TRUE(ended.out.ends_with("/DSPAN: $End\r\n")) << ended.out;
      EXPECT_TRUE(pty::read_file(on_disk(1, "BIG.DAT")) == pty::read_file(source("BIG.DAT")))
          << "the copy is torn";
      EXPECT_EQ(pty::list_dir(disks_.disk(1)), (Names{"BIG.DAT", "DSPAN.$$$"}));
    } else {
      EXPECT_NE(ended.out.find("C:\\BIG.DAT FAILURE! System fault assumed\r\n"), std::string::npos)
          << ended.out;
      EXPECT_TRUE(ended.out.ends_with("/DSPAN: Aborted!\r\n")) << ended.out;
      // Giving up leaves neither a partial copy nor an index on the disk.
      EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{});
    }
  }
}

TEST_F(SourceReadingTest, SourceReplacedByAFifoOrDeviceFailsItsCopyWithoutWaiting) {
  struct Case {
    std::string_view what;
    mode_t kind;
    dev_t device;
  };
  // A FIFO nobody writes to would hold a blocking open for ever; /dev/zero would give a copy of
  // endless zeros.
  const Case cases[] = {{"a FIFO", S_IFIFO, 0},
                        {"a device like /dev/zero", S_IFCHR, makedev(1, 5)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    disks_.insert(1);
    for (const std::string& name : pty::list_dir(disks_.disk(1)))
      ::unlink(on_disk(1, name).c_str());
    ::unlink(source("BIG.DAT").c_str());
    add("BIG.DAT", 4096);
    set_run::SetRun& run = start("N", {"C:\\*.*"});
    // The request for disk 1 comes after the source was gathered as a regular file and before it
    // is copied, so the swap below falls between the two.
    ASSERT_TRUE(run.wait_for_key());
    ASSERT_EQ(run.disk_asked(), 1);
    ASSERT_EQ(::unlink(source("BIG.DAT").c_str()), 0);
    // Making a device node usually needs privileges, a FIFO does not, so the FIFO case comes first
    // and is checked even where the other skips. The waiting program is killed before the skip.
    if (::mknod(source("BIG.DAT").c_str(), c.kind | 0644, c.device) != 0) {
      run.session().signal(SIGKILL);
      GTEST_SKIP() << "cannot make " << c.what << " here";
    }
    run.insert_and_press(1);

    EXPECT_EQ(run.session().wait_exit(), 1) << run.session().screen_text();
    EXPECT_NE(run.session().output().find("cannot open the source C:\\BIG.DAT"), std::string::npos)
        << run.session().output();
    EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{});
    struct stat info {};
    // lstat looks at the node without opening it, which for a FIFO could block. The kind shows
    // that the run left the node in place.
    ASSERT_EQ(::lstat(source("BIG.DAT").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IFMT, c.kind);
    ::unlink(source("BIG.DAT").c_str());
  }
}

TEST_F(SourceReadingTest, FifoAtACopysNameIsNeverOpenedForWriting) {
  // Were the name opened for writing, the reader would see a writer come and go.
  add("A.TXT", 3000);
  ASSERT_EQ(::mkfifo(on_disk(1, "A.TXT").c_str(), 0644), 0);
  // O_NONBLOCK lets the read end open with no writer present. With a reader there, a writer's open
  // would succeed at once and leave a trace instead of blocking.
  const int reader = ::open(on_disk(1, "A.TXT").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  const pty::PlainRun run =
      set_run::run_plain(disks_, sources_.path(), {"N", "A:", "C:\\*.*"}, "", "\r");
  struct pollfd watch {
    reader, POLLIN, 0
  };
  // POLLHUP is reported even though only POLLIN is asked for, so a writer that closed without
  // writing is noticed too. The run is over, so a timeout of 0 is enough.
  EXPECT_EQ(::poll(&watch, 1, 0), 0) << "a writer opened the FIFO";
  ::close(reader);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("C:\\A.TXT FAILURE! System fault assumed\r\n"), std::string::npos)
      << run.out;
  EXPECT_TRUE(run.out.ends_with("/DSPAN: Aborted!\r\n")) << run.out;
  struct stat info {};
  ASSERT_EQ(::lstat(on_disk(1, "A.TXT").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{"A.TXT"});
}

}  // namespace
