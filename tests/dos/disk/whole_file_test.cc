#include "dos/host/whole_file.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/disk/fault_injecting_disk.h"
#include "dos/disk/files.h"
#include "pty/temp_tree.h"

namespace {

/// The most unfinished names a file is tried under in one directory.
constexpr int unfinished_names_tried = 100;

TEST(WholeFileTest, WithEveryUnfinishedNameHeldTheFileIsRefusedAndNoneOfThemIsRemoved) {
  pty::TempDir dir;
  disk_test::FaultInjectingDisk disk;  // no unnamed files, as on FAT
  for (int nth = 1; nth <= unfinished_names_tried; ++nth)
    pty::write_file(dir / dos::numbered_unfinished_file_name(nth), "mine");

  dos::WholeFile file;
  EXPECT_FALSE(file.create(dir / "FILE.TXT").ok());
  file.discard();
  // Taken again, after the refusal, the file is refused as before.
  EXPECT_FALSE(file.create(dir / "FILE.TXT").ok());
  file.discard();

  EXPECT_EQ(disk.count(disk_test::Call::remove), 0);
  EXPECT_EQ(pty::list_dir(dir.path()).size(), std::size_t{unfinished_names_tried});
  for (int nth = 1; nth <= unfinished_names_tried; ++nth)
    EXPECT_EQ(pty::read_file(dir / dos::numbered_unfinished_file_name(nth)), "mine") << nth;
}

}  // namespace
