/*
 * Checks when written drives are synced early, by counting the calls a fault-injecting disk
 * records. Two notes make one copy, and the thousandth copy since the last sync triggers the next.
 */
#include "dos/host/written_media.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/disk/fault_injecting_disk.h"
#include "pty/temp_tree.h"

namespace {

using disk_test::Call;

TEST(WrittenMediaTest, ADiskIsSyncedEarlyEveryThousandCopiesCountedAgainFromEachSync) {
  pty::TempDir dir;
  disk_test::FaultInjectingDisk disk;
  ASSERT_FALSE(dos::sync_written_drives());
  // A copy changes its folder twice: made under its unfinished name, then named.
  const auto copies = [&](int count) {
    for (int i = 0; i < count; ++i) {
      dos::note_written(dir / "#unnamed");
      dos::note_written(dir / "COPY.DAT");
    }
  };
  const auto early_syncs = [&] { return disk.count(Call::early_sync, dir.path()); };

  copies(999);
  EXPECT_EQ(early_syncs(), 0);
  copies(1);
  EXPECT_EQ(early_syncs(), 1);
  copies(1000);
  EXPECT_EQ(early_syncs(), 2);
  // These 500 are wiped by the explicit sync. Were they kept, the 999 that follow would pass a
  // thousand and sync too soon.
  copies(500);
  EXPECT_FALSE(dos::sync_written_drives());
  copies(999);
  EXPECT_EQ(early_syncs(), 2) << "the copies before the last sync were counted again";
  copies(1);
  EXPECT_EQ(early_syncs(), 3);
  EXPECT_FALSE(dos::sync_written_drives());
}

}  // namespace
