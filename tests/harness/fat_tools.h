#ifndef DSPAN_TESTS_HARNESS_FAT_TOOLS_H_
#define DSPAN_TESTS_HARNESS_FAT_TOOLS_H_

// The real tools that judge a FAT image: dosfstools and mtools, run as a user runs them.

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace fat_tools {

/// The first of `candidates` that can be run, empty when none.
std::string tool(std::initializer_list<const char*> candidates);

/// Runs `argv` with no input; its standard output when it succeeded and wrote no complaint.
/// mcopy goes on past a file that does not fit and may still end with status 0, but it always
/// says so.
std::optional<std::string> run_tool(const std::vector<std::string>& argv);

}  // namespace fat_tools

#endif  // DSPAN_TESTS_HARNESS_FAT_TOOLS_H_
