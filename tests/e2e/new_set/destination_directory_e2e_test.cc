// A destination with a directory that the disk in the drive lacks: made, with its parents, before
// the first copy or the index goes there; where the disk cannot take it, the window says why and
// another disk is asked for.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harness/fault_fixture.h"
#include "harness/set_run.h"
#include "pty/temp_tree.h"

namespace {

using Names = std::vector<std::string>;

std::string line38(const std::string& text) {
  std::string line = text;
  line.resize(38, ' ');
  return line;
}

struct DirectoryCase {
  std::string what;
  std::string destination;  ///< after "A:"
  std::string host_folder;  ///< the same below a disk's root
  std::string refusal;      ///< the window's words on the first disk; empty when it takes the set
};

const DirectoryCase missing = {"missing with its parent", "\\SAVE\\SUB", "SAVE/SUB", ""};
const DirectoryCase file_in_the_way = {"a file holds its name", "\\SAVE", "SAVE",
                                       "on this disk: another file holds its"};
const DirectoryCase read_only = {"a read-only medium", "\\SAVE", "SAVE",
                                 "on this disk: the disk is"};

class DestinationDirectoryTest : public set_run::SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    add("ONE.DAT", 10 * 1024, a_time, 1);
    add("TWO.DAT", 10 * 1024, a_time, 2);
  }

  /// Starts dspan in `mode` with `destination` and `specifications`, on 16K media.
  set_run::SetRun& start_in(std::string_view mode, const std::string& destination,
                            const std::vector<std::string>& specifications) {
    std::vector<std::string> args = {std::string(mode), destination};
    args.insert(args.end(), specifications.begin(), specifications.end());
    run_.reset();
    return run_.emplace(disks_, sources_.path(), args, "16K");
  }

  /// Answers every wait: the set's disk n goes in as disk n + the number of disks the run asked
  /// to be replaced, and the update's opening prompt gets Enter. Returns the exit status.
  int run_swapping(set_run::SetRun& run, std::vector<Names>& refusals) {
    int skipped = 0;
    int in_drive = disks_.inserted();
    while (run.wait_for_key()) {
      if (run.prompts("Insert another disk in drive A:")) {
        refusals.push_back(run.message_lines());
        ++skipped;
        run.insert_and_press(++in_drive);
      } else if (const int disk = run.disk_asked(); disk != 0) {
        in_drive = disk + skipped;
        run.insert_and_press(in_drive);
      } else if (run.prompts("Press any key")) {
        run.press(set_run::enter);
      } else {
        return -1;
      }
    }
    return run.session().wait_exit();
  }

  /// Makes a set of ONE.DAT and TWO.DAT, one a disk, into A:`c.destination`, with the first
  /// disk in the drive as `c` has it.
  void make_set(const DirectoryCase& c) {
    set_run::SetRun& run = start_in("N", "A:" + c.destination, {"C:\\*.*"});
    std::vector<Names> refusals;
    ASSERT_EQ(run_swapping(run, refusals), 0) << run.session().screen_text();
    EXPECT_TRUE(run.wrote_line("/DSPAN: $End")) << run.session().output();

    // The set is on the disks that could take it, its directory made on each.
    const int first = c.refusal.empty() ? 1 : 2;
    EXPECT_EQ(refusals.size(), c.refusal.empty() ? 0u : 1u);
    EXPECT_EQ(pty::list_dir(on_disk(first, c.host_folder)), (Names{"ONE.DAT"}));
    EXPECT_EQ(pty::list_dir(on_disk(first + 1, c.host_folder)), (Names{"DSPAN.$$$", "TWO.DAT"}));
    if (!c.refusal.empty() && !refusals.empty()) {
      const Names& shown = refusals.front();
      const Names expected = {line38("Cannot create the directory"), line38("A:" + c.destination),
                              line38(c.refusal)};
      EXPECT_NE(std::search(shown.begin(), shown.end(), expected.begin(), expected.end()),
                shown.end())
          << run.session().screen_text();
    }
  }
};

TEST_F(DestinationDirectoryTest, MadeWithItsParentsBeforeTheFirstCopy) {
  make_set(missing);
}

TEST_F(DestinationDirectoryTest, AFileOfThatNameMakesTheRunAskForAnotherDisk) {
  pty::write_file(on_disk(1, "SAVE"), "the user's own file");
  make_set(file_in_the_way);
  EXPECT_EQ(pty::read_file(on_disk(1, "SAVE")), "the user's own file");
}

TEST_F(DestinationDirectoryTest, AReadOnlyMediumMakesTheRunAskForAnotherDisk) {
  // Every disk a medium of its own: a drive whose root was a mount point takes no bare folder.
  fault::TmpfsMount protected_medium(disks_.disk(1), "size=1m");
  if (!protected_medium.mounted())
    GTEST_SKIP() << protected_medium.why();
  ASSERT_TRUE(protected_medium.protect());
  fault::TmpfsMount second(disks_.disk(2), "size=1m");
  fault::TmpfsMount third(disks_.disk(3), "size=1m");
  ASSERT_TRUE(second.mounted() && third.mounted()) << second.why() << third.why();
  make_set(read_only);
}

TEST_F(DestinationDirectoryTest, EscapeAtTheRequestForAnotherDiskEnds) {
  pty::write_file(on_disk(1, "SAVE"), "the user's own file");
  disks_.insert(1);
  const pty::PlainRun run =
      set_run::run_plain(disks_, sources_.path(), {"N", "A:\\SAVE", "C:\\*.*"}, "16K", "\r\x1b");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "/DSPAN: User invoked abort\r\n");
  EXPECT_EQ(pty::list_dir(disks_.disk(1)), Names{"SAVE"});
  EXPECT_EQ(pty::read_file(on_disk(1, "SAVE")), "the user's own file");
}

TEST_F(DestinationDirectoryTest, UpdateMakesItOnANewDisk) {
  disks_.insert(1);
  set_run::SetRun& made = start_in("N", "A:\\SAVE", {"C:\\ONE.DAT"});
  std::vector<Names> refusals;
  ASSERT_EQ(run_swapping(made, refusals), 0) << made.session().screen_text();
  ASSERT_EQ(pty::list_dir(on_disk(1, "SAVE")), (Names{"DSPAN.$$$", "ONE.DAT"}));

  disks_.insert(1);
  set_run::SetRun& update = start_in("U", "A:\\SAVE", {"C:\\*.*"});
  ASSERT_EQ(run_swapping(update, refusals), 0) << update.session().screen_text();
  EXPECT_TRUE(refusals.empty());
  EXPECT_TRUE(update.wrote_line("/DSPAN: $End")) << update.session().output();
  EXPECT_EQ(pty::list_dir(on_disk(1, "SAVE")), (Names{"ONE.DAT"}));
  EXPECT_EQ(pty::list_dir(on_disk(2, "SAVE")), (Names{"DSPAN.$$$", "TWO.DAT"}));
}

}  // namespace
