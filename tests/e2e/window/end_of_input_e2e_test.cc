// The end of standard input at each kind of wait stops the run as Escape does, and nothing
// that would have followed the wait is done: no copy, delete, rename or index.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/set_run.h"
#include "pty/temp_tree.h"

namespace {

using Disks = std::vector<std::vector<std::pair<std::string, std::string>>>;

class EndOfInputTest : public set_run::SetTest {
 protected:
  /// Disks 1 to 3 as they are now, file by file.
  Disks disks_now() const {
    Disks disks;
    for (int disk = 1; disk <= 3; ++disk)
      disks.push_back(set_run::snapshot(disks_.disk(disk)));
    return disks;
  }

  /// A one-disk set of A.TXT and B.TXT, whose A.TXT has changed since.
  void make_outdated_set() {
    add("A.TXT", 2048, a_time, 1);
    add("B.TXT", 1024, a_time, 2);
    disks_.insert(1);
    const pty::PlainRun made =
        set_run::run_plain(disks_, sources_.path(), {"N", "A:", "C:\\*.*"}, "16K", "\n");
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    ASSERT_TRUE(pty::file_exists(on_disk(1, "DSPAN.$$$")));
    add("A.TXT", 3072, {1993, 1, 2, 3, 4, 5}, 3);
  }

 public:
  /// What the disks hold when the wait is reached; the run is then started at it.
  Disks at_the_disk_prompt() {
    add("BIG.DAT", 10 * 1024, a_time, 1);
    add("SMALL.DAT", 8 * 1024, a_time, 2);
    disks_.insert(1);
    // Disk 1 takes BIG.DAT; SMALL.DAT does not fit beside it and disk 2 is asked for.
    Disks expected = disks_now();
    expected[0] = {{"BIG.DAT", pty::read_file(source("BIG.DAT"))}};
    return expected;
  }
  Disks at_the_opening_prompt() {
    make_outdated_set();
    return disks_now();
  }
  Disks at_index_not_found() {
    make_outdated_set();
    disks_.insert(2);
    return disks_now();
  }
  Disks at_the_delete_or_rename_question() {
    make_outdated_set();
    // Reading the old index removed it; the outdated copy is still there, neither deleted
    // nor renamed.
    Disks expected = disks_now();
    std::erase_if(expected[0], [](const auto& file) { return file.first == "DSPAN.$$$"; });
    return expected;
  }
  Disks at_the_log_mode_prompt() {
    pty::write_sized_file(on_disk(1, "A.TXT"), 1024, 1);
    pty::write_file(on_disk(1, "DSPAN.$$$"), "an index Escape would replace\r\n");
    disks_.insert(1);
    return disks_now();
  }
};

struct Wait {
  std::string_view name;
  Disks (EndOfInputTest::*prepare)();
  std::vector<std::string> args;
  std::string_view input;  ///< just enough keys to reach the wait
};

TEST_F(EndOfInputTest, EndOfInputAtAWaitStopsWithNothingMoreDone) {
  const Wait waits[] = {
      {"disk prompt", &EndOfInputTest::at_the_disk_prompt, {"N", "A:", "C:\\*.*"}, "\n"},
      {"update's opening prompt",
       &EndOfInputTest::at_the_opening_prompt,
       {"U", "A:", "C:\\*.*"},
       ""},
      {"index not found", &EndOfInputTest::at_index_not_found, {"U", "A:", "C:\\*.*"}, "\n"},
      {"delete or rename question",
       &EndOfInputTest::at_the_delete_or_rename_question,
       {"U", "A:", "C:\\*.*"},
       "\n\n"},
      {"log mode's prompt", &EndOfInputTest::at_the_log_mode_prompt, {"L", "A:"}, "\n"},
  };
  for (const Wait& wait : waits) {
    SCOPED_TRACE(wait.name);
    for (int disk = 1; disk <= 3; ++disk)
      for (const std::string& name : pty::list_dir(disks_.disk(disk)))
        std::filesystem::remove(on_disk(disk, name));
    for (const std::string& name : pty::list_dir(sources_.path()))
      std::filesystem::remove(source(name));
    const Disks expected = (this->*wait.prepare)();
    const pty::PlainRun run =
        set_run::run_plain(disks_, sources_.path(), wait.args, "16K", wait.input);

    EXPECT_EQ(run.status, 0) << run.err;
    const std::string closing = "/DSPAN: User invoked abort\r\n";
    EXPECT_TRUE(run.out.size() >= closing.size() &&
                run.out.compare(run.out.size() - closing.size(), closing.size(), closing) == 0)
        << run.out;
    EXPECT_EQ(disks_now(), expected);
  }
}

}  // namespace
