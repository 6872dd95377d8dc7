/*
 * Builds a disk set with dspan, runs other programs on that set and picks out what they wrote to
 * the streams, the screen and the disks. SetUp makes the set through the base fixture's session
 * and ends the test early unless the index on disk 3 equals listed_. start_program and run_plain
 * then reuse the same disks and sources and exchange only the binary.
 */
#include "harness/companion_run.h"

#include <algorithm>

namespace companion_run {

std::vector<std::string> reports_in(std::string_view output, std::string_view program) {
  std::vector<std::string> reports;
  const std::string start = std::string(program) + ": ";
  for (std::size_t at = output.find(start); at != std::string_view::npos;
       at = output.find(start, at + 1)) {
    // When the output ends without CR or LF, end is npos and npos - at still exceeds what is left,
    // so substr takes the rest.
    const std::size_t end = output.find_first_of("\r\n", at);
    reports.emplace_back(output.substr(at, end - at));
  }
  return reports;
}

std::vector<std::string> rows_from(const pty::PtySession& session, std::string_view first) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) {
    std::string text = session.row_text(row);
    if (rows.empty() && text.rfind(first, 0) != 0)
      continue;
    rows.push_back(std::move(text));
  }
  while (!rows.empty() && rows.back().empty())
    rows.pop_back();
  return rows;
}

bool showed_lines(const set_run::SetRun& run, const std::vector<std::string>& lines) {
  std::vector<std::string> padded;
  for (std::string line : lines) {
    // resize also cuts a line longer than 38, so the excess takes no part in the comparison.
    line.resize(38, ' ');
    padded.push_back(std::move(line));
  }
  std::vector<std::string> seen = run.shown;
  // run.shown holds only the screens at key waits; what is on screen now has to be added.
  const std::vector<std::string> last = run.message_lines();
  seen.insert(seen.end(), last.begin(), last.end());
  return std::search(seen.begin(), seen.end(), padded.begin(), padded.end()) != seen.end();
}

void CompanionTest::SetUp() {
  SetTest::SetUp();
  // 12000 + 3000 and 5000 + 10000 bytes fill two disks with 15000 each; another 1500 would make
  // 16500, more than 16 KB, so E.TXT needs the third.
  add("A.DAT", 12000, a_time, 1);
  add("B.DAT", 10000, a_time, 2);
  add("C.TXT", 5000, a_time, 3);
  add("D.TXT", 3000, a_time, 4);
  add("E.TXT", 1500, a_time, 5);
  run_session("N", {"C:\\*.*"});
  ASSERT_EQ(index_on(3), listed_);
  // run_session only uses EXPECT, which does not stop SetUp; this makes such a failure fatal.
  ASSERT_FALSE(HasFailure());
}

set_run::SetRun& CompanionTest::start_program(const std::string& binary,
                                              std::vector<std::string> args,
                                              const set_run::Environment& more) {
  pty::Options options = set_run::set_options(disks_, sources_.path(), std::move(args), "", more);
  options.binary = binary;
  // A reference returned for an earlier run dangles from here on.
  run_.reset();
  run_.emplace(disks_, std::move(options));
  return *run_;
}

pty::PlainRun CompanionTest::run_plain(const std::string& binary, std::vector<std::string> args,
                                       std::string_view input) {
  pty::Options options = set_run::set_options(disks_, sources_.path(), std::move(args), "", {});
  options.binary = binary;
  return pty::run_without_terminal(options, input);
}

Tree CompanionTest::every_disk() const {
  Tree tree;
  for (int disk = 1; disk <= 3; ++disk) {
    // The number keeps equal names on different disks apart: A.DAT on disk 1 becomes 1:A.DAT.
    for (auto& [name, content] : set_run::disk_tree(disks_.disk(disk)))
      tree.emplace_back(std::to_string(disk) + ":" + name, std::move(content));
  }
  return tree;
}

}  // namespace companion_run
