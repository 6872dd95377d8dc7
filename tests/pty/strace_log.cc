/*
 * Picks the completed calls out of a strace log; signal reports and calls split into unfinished
 * and resumed halves do not match and are skipped.
 */
#include "pty/strace_log.h"

#include <regex>

#include "pty/temp_tree.h"

namespace pty {

std::vector<TracedCall> traced_calls(const std::string& log) {
  static const std::regex line_form(R"re(^\d+\s+(\w+)\((.*)\)\s+=\s+(-?\d+|\?))re");
  std::vector<TracedCall> calls;
  const std::string text = read_file(log);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    std::smatch parts;
    // parts points into line, so line is moved last; braces evaluate left to right.
    if (std::regex_search(line, parts, line_form))
      calls.push_back({parts[1], parts[2], parts[3], std::move(line)});
  }
  return calls;
}

}  // namespace pty
