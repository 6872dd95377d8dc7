#ifndef DSPAN_TESTS_FILL_FILL_FIXTURE_H_
#define DSPAN_TESTS_FILL_FILL_FIXTURE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "console/key_source.h"
#include "console/window.h"
#include "dos/disk/key_wait.h"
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
    dos::after_key_wait();
  }
  ~ScopedVariable() {
    variable_.reset();
    dos::after_key_wait();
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

/// The keys of a run, one answer per prompt, given in the run's own thread at each key wait:
/// it notes what the prompt box shows, inserts the disk and gives the key, as a user swapping
/// disks would. After the last answer the input ends, which ends a run that asks once more.
class DiskChanger : public KeySource {
 public:
  DiskChanger(pty::DiskSet& disks, std::vector<Answer> answers)
      : disks_(disks), answers_(std::move(answers)), in_use_(*this) {}

  /// What each prompt answered showed in its box.
  std::vector<std::string> finish() const { return prompts_; }

  int read_key() override {
    if (next_ == answers_.size())
      dos::end_by_user();
    const Answer& answer = answers_[next_++];
    prompts_.push_back(test_support::prompt_rows());
    disks_.insert(answer.disk);
    return static_cast<unsigned char>(answer.key);
  }

 private:
  pty::DiskSet& disks_;
  std::vector<Answer> answers_;
  std::size_t next_ = 0;
  std::vector<std::string> prompts_;
  KeySourceReplacement in_use_;
};

}  // namespace fill_test

#endif  // DSPAN_TESTS_FILL_FILL_FIXTURE_H_
