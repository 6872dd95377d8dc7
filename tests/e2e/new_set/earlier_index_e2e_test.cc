// A new set made on the disks of an earlier one leaves no index of the earlier set behind: on a
// disk this run copies onto, that index would no longer be true, and an update given that disk
// as the last one would take it for the whole set.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness/set_run.h"

namespace {

class EarlierIndexTest : public set_run::SetTest {};

TEST_F(EarlierIndexTest, ANewSetOnAnEarlierSetsDisksLeavesOnlyItsOwnIndex) {
  add("A.TXT", 6);
  run_session("N", {"C:\\*.*"});
  ASSERT_EQ(index_on(1).size(), 1u);

  add("A.TXT", 10 * 1024, {1992, 8, 28, 9, 5, 0});
  add("B.TXT", 9 * 1024);
  run_session("N", {"C:\\*.*"});

  EXPECT_FALSE(std::filesystem::exists(on_disk(1, "DSPAN.$$$")))
      << "disk 1 still holds the earlier set's index";
  ASSERT_EQ(index_on(2).size(), 2u);
  EXPECT_NE(index_on(2)[0].find("A.TXT"), std::string::npos);
}

}  // namespace
