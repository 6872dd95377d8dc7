#ifndef DSPAN_TESTS_HARNESS_USAGE_GOLDEN_H_
#define DSPAN_TESTS_HARNESS_USAGE_GOLDEN_H_

#include <string>
#include <vector>

namespace usage_golden {

/// The lines of the usage text, read from tests/driver/usage.txt (kept with plain line ends).
std::vector<std::string> lines();

/// The usage text exactly as the program writes it: every line ended by CR LF.
std::string text();

}  // namespace usage_golden

#endif  // DSPAN_TESTS_HARNESS_USAGE_GOLDEN_H_
