// Ctrl-C, SIGTERM and SIGHUP in the middle of a copy: the run ends at once and leaves neither
// the half-written copy nor a source without its mode, and the terminal as it found it.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "dos/disk/files.h"
#include "harness/fault_fixture.h"
#include "harness/set_run.h"
#include "pty/temp_tree.h"

namespace {

using Names = std::vector<std::string>;
using set_run::SetRun;

struct EndingSignal {
  std::string_view name;
  int number;
};

constexpr std::array<EndingSignal, 3> ending_signals = {
    {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}}};

/// Sizes of the source tried in turn, under the 100,000,000 bytes the index can list, until
/// the program is caught in the middle of the copy.
constexpr std::array<off_t, 3> source_sizes = {60'000'000, 90'000'000, 99'000'000};

off_t size_of(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

/// The size of the file with no name that process `pid` writes in `directory`, seen through its
/// descriptor; -1 when it has none open there.
off_t unnamed_size(pid_t pid, const std::string& directory) {
  const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
  const std::string unnamed = std::filesystem::canonical(directory).string() + "/#";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.starts_with(unnamed))
      return size_of(entry.path());
  }
  return -1;
}

/// Whether process `pid` is stopped now (state T in /proc).
bool stopped(pid_t pid) {
  std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat_file, line);
  const std::size_t after_name = line.rfind(')');
  return after_name != std::string::npos && after_name + 2 < line.size() &&
         line[after_name + 2] == 'T';
}

class InterruptionTest : public set_run::SetTest {
 protected:
  /// A read-only source of `size` bytes with no data blocks, so that it costs no disk.
  void add_large_read_only(off_t size) {
    const std::string path = source("BIG.DAT");
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    pty::set_mtime(path, a_time);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  }

  /// Starts the copy and stops the program while the copy on disk 1 is part written; false
  /// when the copy was done before it could be caught.
  bool stop_in_the_middle(off_t size) {
    for (const std::string& name : pty::list_dir(disks_.disk(1)))
      ::unlink(on_disk(1, name).c_str());
    SetRun& run = start("N", {"C:\\*.*"}, "");
    if (!run.wait_for_key() || run.disk_asked() != 1)
      return false;
    disks_.insert(1);
    run.session().send(set_run::enter);
    // The copy is written with no name, or under the unfinished name where there are none,
    // until it is whole, and so is the index after it: the file being written is the copy's
    // only while the copy has not taken its name. Its name is looked for after the size, since
    // once there it stays.
    const std::string unfinished = on_disk(1, dos::unfinished_file_name);
    const std::string named = on_disk(1, "BIG.DAT");
    const pid_t program = run.session().pid();
    const bool unnamed = !pty::without_unnamed_files();
    const auto half_written = [&] {
      const off_t written = unnamed ? unnamed_size(program, disks_.disk(1)) : size_of(unfinished);
      return written > 0 && written < size && !pty::file_exists(named);
    };
    // A guard against a program that never starts the copy, not a measure of its speed.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      if (half_written()) {
        run.session().signal(SIGSTOP);
        break;
      }
      if (pty::file_exists(named) || !run.session().running() ||
          std::chrono::steady_clock::now() > give_up)
        return false;
    }
    while (!stopped(run.session().pid())) {
    }
    // The copy may have been finished and given its name before the stop took hold.
    return half_written();
  }
};

TEST_F(InterruptionTest, SignalDuringACopyRemovesItAndGivesEverythingBack) {
  const termios fresh = fault::fresh_terminal_settings();
  for (const EndingSignal& ending : ending_signals) {
    SCOPED_TRACE(ending.name);
    bool caught = false;
    off_t size = 0;
    for (const off_t tried : source_sizes) {
      // A run of an earlier try that was not caught goes on copying: it is ended before the
      // source and the disk are made anew, or its copy lands on the disk the next try reads.
      run_.reset();
      add_large_read_only(tried);
      size = tried;
      if ((caught = stop_in_the_middle(size)))
        break;
    }
    if (!caught)
      GTEST_SKIP() << "every copy was done before the test could stop it";
    pty::PtySession& session = run_->session();
    session.signal(ending.number);
    session.signal(SIGCONT);
    EXPECT_EQ(session.wait_exit(), 128 + ending.number);
    EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{}) << "the half-written copy stayed";
    struct stat source_status {};
    ASSERT_EQ(::stat(source("BIG.DAT").c_str(), &source_status), 0);
    EXPECT_EQ(source_status.st_mode & 07777, 0444u);
    EXPECT_EQ(source_status.st_size, size);
    EXPECT_EQ(set_run::time_text(pty::mtime(source("BIG.DAT"))), set_run::time_text(a_time));
    fault::expect_terminal_given_back(session, fresh, "/DSPAN: User invoked abort");
  }
}

TEST_F(InterruptionTest, CtrlCAtAPromptIsAnOrdinaryKey) {
  add("A.TXT", 1024);
  SetRun& run = start("N", {"C:\\*.*"});
  ASSERT_TRUE(run.wait_for_key());
  ASSERT_EQ(run.disk_asked(), 1);
  disks_.insert(1);
  run.press("\x03");

  EXPECT_EQ(run.run_to_end(), 0);
  EXPECT_TRUE(run.wrote_line("/DSPAN: $End")) << run.session().output();
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), (Names{"A.TXT", "DSPAN.$$$"}));
}

}  // namespace
