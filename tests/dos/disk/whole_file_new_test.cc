/*
 * Checks that a file meant to be new never replaces one that already has its name, both in
 * dos::WholeFile and through the copy target built for restoring. The name can be taken at two
 * moments, before the start or while the bytes are being written, so the refusal can come from the
 * opening call or from the closing one.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "dos/disk/target.h"
#include "dos/host/whole_file.h"
#include "pty/temp_tree.h"

namespace {

TEST(NewWholeFileTest, NameTakenWhileItIsWrittenStaysAsItIs) {
  pty::TempDir dir;
  const std::string path = dir / "FILE.TXT";
  dos::WholeFile file;
  ASSERT_TRUE(file.create(path, dos::WholeFile::Taking::never_replacing).ok());
  ASSERT_EQ(::write(file.fd(), "new", 3), 3);
  // The name was free at create, so only finish can notice the newcomer. It then fails, and the
  // listing shows that the unfinished bytes are gone too.
  pty::write_file(path, "came meanwhile");
  EXPECT_FALSE(file.finish().ok());
  EXPECT_EQ(pty::read_file(path), "came meanwhile");
  EXPECT_EQ(pty::list_dir(dir.path()), std::vector<std::string>{"FILE.TXT"});
}

TEST(NewWholeFileTest, NameHeldAtTheStartIsNeverOpened) {
  pty::TempDir dir;
  const std::string path = dir / "FILE.TXT";
  pty::write_file(path, "mine");
  dos::WholeFile file;
  EXPECT_FALSE(file.create(path, dos::WholeFile::Taking::never_replacing).ok());
  // A link to nothing still holds its name. Following it would create the file "nowhere", which
  // the last check rules out.
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "LINK.TXT").c_str()), 0);
  EXPECT_FALSE(file.create(dir / "LINK.TXT", dos::WholeFile::Taking::never_replacing).ok());
  EXPECT_EQ(pty::read_file(path), "mine");
  EXPECT_FALSE(pty::file_exists(dir / "nowhere"));
}

TEST(NewWholeFileTest, TargetForANewFileTakesAFreeNameOnly) {
  pty::TempDir dir;
  const std::string path = dir / "FILE.TXT";
  ASSERT_TRUE(dos::target_open_new(path).ok());
  const std::string bytes = "restored";
  ASSERT_EQ(dos::target_write(std::as_bytes(std::span(bytes))), bytes.size());
  EXPECT_EQ(dos::target_close({1992, 8, 27, 9, 5}), 0);
  EXPECT_EQ(pty::read_file(path), "restored");
  EXPECT_FALSE(dos::target_open_new(path).ok());
  EXPECT_EQ(pty::read_file(path), "restored");

  // Here the open succeeds, and the close has to refuse.
  ASSERT_TRUE(dos::target_open_new(dir / "OTHER.TXT").ok());
  pty::write_file(dir / "OTHER.TXT", "came meanwhile");
  EXPECT_FALSE(dos::target_close({1992, 8, 27, 9, 5}).ok());
  EXPECT_EQ(pty::read_file(dir / "OTHER.TXT"), "came meanwhile");
  EXPECT_EQ(pty::list_dir(dir.path()), (std::vector<std::string>{"FILE.TXT", "OTHER.TXT"}));
}

}  // namespace
