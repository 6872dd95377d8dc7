#ifndef DSPAN_CONSOLE_COPY_PROGRESS_H_
#define DSPAN_CONSOLE_COPY_PROGRESS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "console/window.h"

/// When a long copy's progress is drawn: not before it has run a second, then at most four
/// times a second. Times are milliseconds on the platform's clock.
struct ProgressPacing {
  static constexpr std::uint64_t first_after = 1000;
  static constexpr std::uint64_t between = 250;

  std::uint64_t started = 0;
  bool drawn = false;
  std::uint64_t last_drawn = 0;

  /// Whether a drawing is due at `now`; when it is, it counts as made.
  bool due(std::uint64_t now);
};

/// The progress row: a bar of `bar_cells` cells, filled in proportion to `done` of `total`,
/// and the whole percentage ("100%" only when everything is done).
std::string progress_row_text(std::uint64_t done, std::uint64_t total);

/// The progress of one copy, in the prompt box's rows under the window: the file's name, a
/// bar and the percentage, in the window's colours. Shown only once the copy has run about a
/// second, and gone from the screen when the copy ends (this object's end), so a copy that is
/// quick leaves every screen as it was. The name is the copy's own and outlives its progress.
class CopyProgress {
 public:
  CopyProgress(Window& window, std::string_view name, std::uint64_t total);
  ~CopyProgress();
  CopyProgress(const CopyProgress&) = delete;
  CopyProgress& operator=(const CopyProgress&) = delete;

  /// Counts `bytes` more as copied and redraws when it is due.
  void advance(std::uint64_t bytes);

 private:
  void draw();
  void erase();

  Window& window_;
  std::string_view name_;
  std::uint64_t total_;
  std::uint64_t done_ = 0;
  ProgressPacing pacing_;
  std::string shown_;  ///< the progress row on the screen now, empty when nothing is shown
};

#endif  // DSPAN_CONSOLE_COPY_PROGRESS_H_
