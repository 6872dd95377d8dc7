#ifndef DSPAN_TESTS_HARNESS_COMPANION_RUN_H_
#define DSPAN_TESTS_HARNESS_COMPANION_RUN_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/set_run.h"
#include "pty/pty_session.h"
#include "pty/temp_tree.h"

namespace companion_run {

using Tree = std::vector<std::pair<std::string, std::string>>;

/// The lines a run wrote to standard error that begin with `program` and a colon, in order.
std::vector<std::string> reports_in(std::string_view output, std::string_view program);

/// The screen's rows from the first that begins with `first` to the last that shows anything;
/// empty when no row begins with it.
std::vector<std::string> rows_from(const pty::PtySession& session, std::string_view first);

/// Whether `lines` stand one after another, each padded to the window's 38 columns, in the
/// message lines `run` showed at any key wait or at its end.
bool showed_lines(const set_run::SetRun& run, const std::vector<std::string>& lines);

/// A set made by dspan of five files on three disks of 16 KB, for the companion programs to run
/// on: A.DAT and D.TXT on disk 1, C.TXT and B.DAT on disk 2, E.TXT and the index on disk 3.
class CompanionTest : public set_run::SetTest {
 protected:
  void SetUp() override;

  /// `binary` started on the set with `args`, the drive holding what it holds now.
  set_run::SetRun& start_program(const std::string& binary, std::vector<std::string> args,
                                 const set_run::Environment& more = {});

  /// `binary` run with no terminal, keys from `input`.
  pty::PlainRun run_plain(const std::string& binary, std::vector<std::string> args,
                          std::string_view input);

  /// Every disk's tree, each entry under its disk's number.
  Tree every_disk() const;

  const std::vector<std::string> listed_ = {
      "        A.DAT  8-27-1992  9: 5    12000   1", "        D.TXT  8-27-1992  9: 5     3000   1",
      "        C.TXT  8-27-1992  9: 5     5000   2", "        B.DAT  8-27-1992  9: 5    10000   2",
      "        E.TXT  8-27-1992  9: 5     1500   3"};
};

}  // namespace companion_run

#endif  // DSPAN_TESTS_HARNESS_COMPANION_RUN_H_
