#ifndef DSPAN_TESTS_FILL_FILL_FIXTURE_H_
#define DSPAN_TESTS_FILL_FILL_FIXTURE_H_

#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/window.h"
#include "dos/disk/media.h"
#include "dos/program_end.h"
#include "dos/screen/text_screen.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

namespace fill_test {

/// Sets an environment variable for as long as it lives and gives the old value back afterwards;
/// the media measured so far are forgotten both times, since the variable may say what they are.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) {
    variable_.emplace(name, value);
    dos::forget_measured_media();
  }
  ~ScopedVariable() {
    variable_.reset();
    dos::forget_measured_media();
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::optional<test_support::ScopedEnv> variable_;
};

/// A window opened on the virtual screen, as the session has one.
inline Window opened_window() {
  Window window;
  window_open(window, "DSPAN");
  return window;
}

/// One answer to a prompt: the disk put into the drive first (0: none), then the key typed.
struct Answer {
  int disk;
  char key;
};

/// Standard input replaced by a pipe that a helper thread feeds, one answer per prompt. It waits
/// until the run is blocked reading a key, notes what the prompt box shows, inserts the disk and
/// types the key, as a user swapping disks would. After the last answer the input ends, which
/// ends a run that asks once more. Standard input is given back at the end of its scope.
class DiskChanger {
 public:
  DiskChanger(pty::DiskSet& disks, std::vector<Answer> answers)
      : disks_(disks), answers_(std::move(answers)), reader_(syscall(SYS_gettid)) {
    int ends[2];
    if (pipe(ends) != 0)
      std::abort();
    input_.emplace(0, ends[0]);
    close(ends[0]);
    writer_ = ends[1];
    helper_ = std::thread([this] { answer_all(); });
  }
  ~DiskChanger() { finish(); }
  DiskChanger(const DiskChanger&) = delete;
  DiskChanger& operator=(const DiskChanger&) = delete;

  /// Stops answering; what each prompt answered showed in its box. Call once the run is over.
  std::vector<std::string> finish() {
    done_ = true;
    if (helper_.joinable())
      helper_.join();
    if (writer_ >= 0)
      close(writer_);
    writer_ = -1;
    return prompts_;
  }

 private:
  /// True while the run's thread sits in a read of standard input.
  bool reader_waits_for_a_key() const {
    std::ifstream file("/proc/self/task/" + std::to_string(reader_) + "/syscall");
    long number = -1;
    std::string descriptor;
    if (!(file >> number >> descriptor))
      return false;
    return number == SYS_read && descriptor == "0x0";
  }

  bool key_pending() const {
    int pending = 0;
    return ioctl(0, FIONREAD, &pending) == 0 && pending > 0;
  }

  /// Waits for `condition`; false when the run is over first or it never comes.
  template <typename Condition>
  bool wait_for(Condition condition) const {
    for (int tries = 0; tries < 60000; ++tries) {
      if (done_)
        return false;
      if (condition())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  void answer_all() {
    for (const Answer& answer : answers_) {
      if (!wait_for([this] { return reader_waits_for_a_key(); }))
        break;
      prompts_.push_back(test_support::prompt_rows());
      disks_.insert(answer.disk);
      if (write(writer_, &answer.key, 1) != 1)
        break;
      // The next wait is a new prompt only once this key has been taken.
      if (!wait_for([this] { return !key_pending(); }))
        break;
    }
    close(writer_);
    writer_ = -1;
  }

  pty::DiskSet& disks_;
  std::vector<Answer> answers_;
  long reader_;
  std::optional<test_support::RedirectedFd> input_;
  int writer_ = -1;
  std::atomic<bool> done_ = false;
  std::vector<std::string> prompts_;
  std::thread helper_;
};

}  // namespace fill_test

#endif  // DSPAN_TESTS_FILL_FILL_FIXTURE_H_
