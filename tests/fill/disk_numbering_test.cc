#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fill/disk_numbering.h"

namespace {

struct NumberingCase {
  const char* title;
  bool new_set;
  std::vector<int> freed_disks;
  int resume_disk;
  std::vector<int> asked;  ///< the disks asked for, one after another, from no disk
};

// With {2, 5, 4} and resume disk 4, disk 2 is taken from the list, 5 is not below 4 and so gives
// 4, and from there the numbers count up.
TEST(DiskNumbering, AsksForTheDisksInOrder) {
  const NumberingCase cases[] = {
      {"a new set counts up", true, {}, 1, {1, 2, 3, 4}},
      {"a new set ignores any list", true, {3, 2}, 5, {1, 2, 3}},
      {"freed disks below the resume disk first", false, {2, 5, 4}, 4, {2, 4, 5, 6, 7}},
      {"no deletion starts at the resume disk", false, {4}, 4, {4, 5, 6}},
      {"a one-disk set", false, {1}, 1, {1, 2, 3}},
      {"list order, repeats kept", false, {3, 1, 3, 4}, 4, {3, 1, 3, 4, 5}},
      {"an entry at the resume disk ends the list", false, {2, 4, 1, 4}, 4, {2, 4, 5, 6}},
      {"an entry beyond it gives the resume disk", false, {6, 2, 4}, 4, {4, 5, 6, 7}},
      {"a list without the resume disk", false, {2}, 4, {2, 3, 4, 5}},
  };
  for (const NumberingCase& c : cases) {
    DiskNumbering numbering;
    numbering.new_set = c.new_set;
    numbering.freed_disks = c.freed_disks;
    numbering.resume_disk = c.resume_disk;
    std::vector<int> asked;
    int current = 0;
    for (std::size_t i = 0; i < c.asked.size(); ++i) {
      current = numbering.next_disk(current);
      asked.push_back(current);
    }
    EXPECT_EQ(asked, c.asked) << c.title;
  }
}

// The entry 6 gives disk 4 and moves the position to the end, so the 3 behind it is passed over.
// From disk 1 the answer is then simply 2.
TEST(DiskNumbering, TheListIsDoneWithOnceTheResumeDiskIsReached) {
  DiskNumbering numbering{false, {2, 6, 3, 4}, 0, 4};
  EXPECT_EQ(numbering.next_disk(0), 2);
  EXPECT_EQ(numbering.next_disk(2), 4);
  EXPECT_EQ(numbering.next_position, numbering.freed_disks.size());
  // Even from a low disk again, the rest of the list is not used.
  EXPECT_EQ(numbering.next_disk(1), 2);
}

// At disk 4 counting goes on to 5 and the list isn't read, so its position stays 0.
TEST(DiskNumbering, FromAtOrAboveTheResumeDiskTheListWaits) {
  DiskNumbering numbering{false, {2, 4}, 0, 4};
  EXPECT_EQ(numbering.next_disk(4), 5);
  EXPECT_EQ(numbering.next_position, 0u);
}

}  // namespace
