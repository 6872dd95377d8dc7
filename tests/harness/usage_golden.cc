/*
 * Reads the expected usage text from the test tree and rebuilds it with CR LF line ends.
 */
#include "harness/usage_golden.h"

#include "pty/temp_tree.h"

namespace usage_golden {

std::vector<std::string> lines() {
  const std::string text = pty::read_file(std::string(DSPAN_TESTS_DIR) + "/driver/usage.txt");
  std::vector<std::string> result;
  std::string::size_type start = 0;
  // Text after the last newline is dropped: "a\nb" gives only "a".
  for (std::string::size_type end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1)
    result.push_back(text.substr(start, end - start));
  return result;
}

std::string text() {
  std::string result;
  for (const std::string& line : lines())
    result += line + "\r\n";
  return result;
}

}  // namespace usage_golden
