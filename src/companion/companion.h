#ifndef DSPAN_COMPANION_COMPANION_H_
#define DSPAN_COMPANION_COMPANION_H_

#include <string_view>

/// What tells one companion program of dspan from another on the screen and in its output.
struct Companion {
  std::string_view name;     ///< "dspan-verify": what every report on standard error begins with
  std::string_view closing;  ///< "/DSPAN-VERIFY": what every closing message begins with
  std::string_view title;    ///< the window's title
  std::string_view opening;  ///< the first line of the request for the last disk
};

/// Exit status of a run stopped before its end by its user (Escape, end of input).
inline constexpr int stopped_status = 2;

/// Exit status of a run that reported something.
inline constexpr int reported_status = 1;

#endif  // DSPAN_COMPANION_COMPANION_H_
