/*
 * Tests how the disk in a drive is told from the others of a set. SetDisks keeps what is known of
 * each disk, its medium and its files, and judge_disk holds that against the drive's contents for
 * the disk wanted. disk_listed_already asks the reverse: which known disk, if any, this medium
 * with this listing is. FakeDrive supplies the contents from memory, so no real drive is needed.
 */
#include "disks/right_disk.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "disks/set_disks.h"

namespace {

using Kind = DiskVerdict::Kind;

// Without a serial by default, so that most cases turn on the other three numbers.
dos::MediumIdentity medium(std::uint64_t device, std::uint64_t inode, std::uint64_t filesystem,
                           std::optional<std::uint32_t> serial = std::nullopt) {
  return {device, inode, filesystem, serial};
}

/// A drive holding a medium and the files named in it.
class FakeDrive : public DriveContents {
 public:
  FakeDrive(std::optional<dos::MediumIdentity> in_drive, std::map<std::string, std::int32_t> files)
      : medium_(std::move(in_drive)), files_(std::move(files)) {}
  std::optional<dos::MediumIdentity> medium() const override { return medium_; }
  // The size counts as well as the name: B.DAT with 201 bytes is not the known B.DAT of 200.
  bool holds(std::string_view name, std::int32_t size) const override {
    const auto file = files_.find(std::string(name));
    return file != files_.end() && file->second == size;
  }
  // True for unknown files too, which is what separates an empty disk from one holding only
  // strange files.
  bool holds_any_file() const override { return !files_.empty(); }

 private:
  std::optional<dos::MediumIdentity> medium_;
  std::map<std::string, std::int32_t> files_;
};

// With no serial on either side, device, inode and filesystem must all agree. A serial on one side
// only makes the media different, even where those three match.
TEST(SameMedium, ASerialOnBothSidesDecidesAlone) {
  EXPECT_TRUE(same_medium(medium(1, 2, 3), medium(1, 2, 3)));
  EXPECT_FALSE(same_medium(medium(1, 2, 3), medium(1, 2, 4)));  // two mounts at one path
  EXPECT_FALSE(same_medium(medium(1, 2, 3), medium(1, 5, 3)));  // a link re-pointed
  EXPECT_FALSE(same_medium(medium(1, 2, 3), medium(7, 2, 3)));
  // A stick put in again may come back under another device.
  EXPECT_TRUE(same_medium(medium(1, 1, 3, 0xAB), medium(9, 1, 8, 0xAB)));
  EXPECT_FALSE(same_medium(medium(1, 1, 3, 0xAB), medium(1, 1, 3, 0xCD)));
  EXPECT_FALSE(same_medium(medium(1, 1, 3, 0xAB), medium(1, 1, 3)));
}

/// The run so far: disk 1 in a medium holding A.DAT and B.DAT; disk 2 left empty; disk 3 known
/// from an old index only (C.DAT, D.DAT), never in the drive.
class JudgeDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    known_.note_medium(1, disk1_);
    known_.note_file(1, "A.DAT", {100, 0, 0});
    known_.note_file(1, "B.DAT", {200, 0, 0});
    known_.note_medium(2, disk2_);
    known_.note_file(3, "C.DAT", {300, 0, 0});
    known_.note_file(3, "D.DAT", {400, 0, 0});
  }

  SetDisks known_;
  // The two differ in the filesystem alone, like disks mounted in turn at one path.
  const dos::MediumIdentity disk1_ = medium(40, 1, 11);
  const dos::MediumIdentity disk2_ = medium(40, 1, 12);
};

TEST_F(JudgeDisk, TellsEachDiskFromTheOthers) {
  // Empty braces expect the default verdict, that nothing speaks against the disk. Another disk is
  // recognised only if its medium matches and every file known on it is there with its size; extra
  // files do not matter. Disk 3 has no known medium, so its files decide: one of them is enough,
  // none among strange files is refused, and an empty disk passes.
  struct Case {
    const char* what;
    int wanted;
    std::optional<dos::MediumIdentity> in_drive;
    std::map<std::string, std::int32_t> files;
    DiskVerdict verdict;
  } cases[] = {
      {"no medium", 4, std::nullopt, {}, {Kind::no_disk, 0}},
      {"disk 1 left in", 4, disk1_, {{"A.DAT", 100}, {"B.DAT", 200}}, {Kind::other_disk, 1}},
      {"disk 1 with more on it",
       4,
       disk1_,
       {{"A.DAT", 100}, {"B.DAT", 200}, {"X", 1}},
       {Kind::other_disk, 1}},
      {"disk 1 asked for as itself", 1, disk1_, {{"A.DAT", 100}, {"B.DAT", 200}}, {}},
      // Same identity, other contents: another stick in the same port.
      {"same device, a copy missing", 4, disk1_, {{"A.DAT", 100}}, {}},
      {"same device, a size changed", 4, disk1_, {{"A.DAT", 100}, {"B.DAT", 201}}, {}},
      {"same contents, other medium", 4, medium(40, 1, 99), {{"A.DAT", 100}, {"B.DAT", 200}}, {}},
      {"empty disk 2 by its medium alone", 4, disk2_, {}, {Kind::other_disk, 2}},
      // Files on it: another medium of the same identity.
      {"empty disk 2's identity, with files", 4, disk2_, {{"Y", 5}}, {}},
      {"old disk 3 holding one of its files", 3, medium(40, 1, 13), {{"C.DAT", 300}, {"Z", 9}}, {}},
      {"old disk 3 holding none but others",
       3,
       medium(40, 1, 13),
       {{"Z", 9}},
       {Kind::not_that_disk, 0}},
      {"an empty disk for old disk 3", 3, medium(40, 1, 13), {}, {}},
      {"disk 1 asked for as old disk 3",
       3,
       disk1_,
       {{"A.DAT", 100}, {"B.DAT", 200}},
       {Kind::other_disk, 1}},
      {"a new disk", 5, medium(40, 1, 14), {{"Z", 9}}, {}},
  };
  for (const Case& c : cases) {
    const FakeDrive drive(c.in_drive, c.files);
    EXPECT_EQ(judge_disk(known_, c.wanted, drive), c.verdict) << c.what;
  }
}

// A required file is stricter than the rule that one known file is enough: D.DAT alone would pass
// for disk 3, but not when C.DAT is required. One byte more, 301 for 300, counts as missing.
TEST_F(JudgeDisk, AFileThatMustBeThere) {
  const RequiredFile copy{"C.DAT", 300};
  const FakeDrive with_copy(medium(40, 1, 13), {{"C.DAT", 300}});
  const FakeDrive without_copy(medium(40, 1, 13), {{"D.DAT", 400}});
  const FakeDrive other_size(medium(40, 1, 13), {{"C.DAT", 301}, {"D.DAT", 400}});
  EXPECT_EQ(judge_disk(known_, 3, with_copy, &copy), DiskVerdict{});
  EXPECT_EQ(judge_disk(known_, 3, without_copy, &copy), (DiskVerdict{Kind::file_missing, 0}));
  EXPECT_EQ(judge_disk(known_, 3, other_size, &copy), (DiskVerdict{Kind::file_missing, 0}));
  // Which disk it is comes first.
  const FakeDrive disk1(disk1_, {{"A.DAT", 100}, {"B.DAT", 200}});
  // Disk 1 lacks C.DAT too, but the verdict names the disk instead of the missing file.
  EXPECT_EQ(judge_disk(known_, 3, disk1, &copy), (DiskVerdict{Kind::other_disk, 1}));
}

TEST(SetDisksTest, FollowsCopiesRenamesAndDeletions) {
  SetDisks known;
  known.note_file(2, "A.TXT", {10, 0, 0});
  known.note_file(2, "B.TXT", {20, 0, 0});
  // The entry moves to the new name and keeps its size, 10.
  known.note_renamed(2, "A.TXT", "-A.TXT");
  known.note_removed(2, "B.TXT");
  known.note_file(2, "B.TXT", {25, 0, 0});  // the newer copy
  known.note_removed(5, "B.TXT");           // nothing known there: nothing to do
  // Renaming a file that is not known must not add an entry under the new name.
  known.note_renamed(2, "MISSING", "-MISSING");
  ASSERT_NE(known.find(2), nullptr);
  EXPECT_EQ(known.find(2)->files, (KnownFiles{{"-A.TXT", {10, 0, 0}}, {"B.TXT", {25, 0, 0}}}));
  // Noting files alone leaves the medium unset, and the removal on disk 5 must not create a record
  // for that disk.
  EXPECT_EQ(known.find(2)->medium, std::nullopt);
  EXPECT_EQ(known.find(5), nullptr);
}

// The answer is the number of the matching disk, or 0 for none. Every number of an entry has to
// match: 0xBF7E for 0xBF7F, or 11 bytes for 10, is already another listing.
TEST(DiskListedAlready, NeedsTheSameMediumAndTheSameListing) {
  SetDisks listed;
  const dos::MediumIdentity first = medium(40, 7, 11);
  const KnownFiles listing = {{"A.TXT", {10, 0x1581, 0xBF7F}}};
  listed.note_medium(1, first);
  listed.note_file(1, "A.TXT", listing.at("A.TXT"));
  listed.note_medium(2, medium(40, 8, 11));  // an empty disk

  EXPECT_EQ(disk_listed_already(listed, first, listing), 1);
  EXPECT_EQ(disk_listed_already(listed, medium(40, 9, 11), listing), 0);
  EXPECT_EQ(disk_listed_already(listed, first, {{"A.TXT", {10, 0x1581, 0xBF7E}}}), 0);
  EXPECT_EQ(disk_listed_already(listed, first, {{"A.TXT", {11, 0x1581, 0xBF7F}}}), 0);
  EXPECT_EQ(disk_listed_already(listed, first, {}), 0);
  // An empty listing matches disk 2, known to be empty, but only along with its medium; with no
  // medium the answer is 0.
  EXPECT_EQ(disk_listed_already(listed, medium(40, 8, 11), {}), 2);
  EXPECT_EQ(disk_listed_already(listed, std::nullopt, {}), 0);
}

}  // namespace
