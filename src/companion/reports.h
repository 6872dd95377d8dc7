#ifndef DSPAN_COMPANION_REPORTS_H_
#define DSPAN_COMPANION_REPORTS_H_

#include <string>
#include <string_view>

#include "companion/companion.h"
#include "console/window.h"

/// Everything a companion run finds wrong: each report one line on standard error, the same in
/// the window (the subject as a name, what is wrong word by word), and counted for the summary
/// and the exit status.
class Reports {
 public:
  Reports(const Companion& program, Window& window) : program_(program), window_(window) {}

  /// Reports that `what` is wrong with `subject` (a path, with its disk where it has one).
  void report(std::string_view subject, std::string_view what);

  /// Counts `reports` made on standard error and in the window by another room (gathering).
  void count_reported_elsewhere(int reports) { count_ += reports; }

  int count() const { return count_; }

 private:
  const Companion& program_;
  Window& window_;
  int count_ = 0;
};

/// "A:\SAVE\NAME.EXT on disk   n": a file of the set where the index puts it.
std::string on_disk(std::string_view set, std::string_view name, int disk);

/// The set's directory and a file's name in it: "A:\SAVE\NAME.EXT".
std::string set_path(std::string_view set, std::string_view name);

#endif  // DSPAN_COMPANION_REPORTS_H_
