#ifndef DSPAN_TESTS_DRIVER_USAGE_GOLDEN_H_
#define DSPAN_TESTS_DRIVER_USAGE_GOLDEN_H_

#include <string>
#include <vector>

#include "pty/temp_tree.h"

namespace usage_golden {

/// The lines of the usage text, read from tests/driver/usage.txt (kept with plain line ends).
inline std::vector<std::string> lines() {
  const std::string text = pty::read_file(std::string(DSPAN_TESTS_DIR) + "/driver/usage.txt");
  std::vector<std::string> result;
  std::string::size_type start = 0;
  for (std::string::size_type end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1)
    result.push_back(text.substr(start, end - start));
  return result;
}

/// The usage text exactly as the program writes it: every line ended by CR LF.
inline std::string text() {
  std::string result;
  for (const std::string& line : lines())
    result += line + "\r\n";
  return result;
}

}  // namespace usage_golden

#endif  // DSPAN_TESTS_DRIVER_USAGE_GOLDEN_H_
