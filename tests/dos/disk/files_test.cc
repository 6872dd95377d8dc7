/*
 * Tests the DOS file services on a temporary directory that serves as drive F: attributes, delete,
 * rename, reading a source, and the two ways of writing, an OutputFile and the target functions.
 * Typically a test prepares files on the host side, acts through a DOS path, and checks the host
 * side again. The target functions share one open target between calls: target_open starts it,
 * target_write adds to it, and target_close or target_discard ends it. Where a certain route or
 * failure is needed, a fault-injecting double takes the place of the disk interface.
 */
#include "dos/disk/files.h"
#include "dos/disk/fault_injecting_disk.h"
#include "dos/disk/find.h"
#include "dos/disk/output_file.h"
#include "dos/disk/source_file.h"
#include "dos/disk/target.h"
#include "pty/temp_tree.h"
#include "pty/test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

/// Drive F on a fresh temporary directory.
class FileServices : public ::testing::Test {
 protected:
  // The mask drops the file type and keeps the permission, set-id and sticky bits, so results
  // compare directly with the octal modes in the tests.
  static mode_t mode_of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }

  // The span views the caller's text without copying it. A temporary string is fine as an
  // argument, since it lives to the end of the whole call expression, but the span must not be
  // kept longer.
  static std::span<const std::byte> bytes_of(std::string_view text) {
    return std::as_bytes(std::span<const char>(text.data(), text.size()));
  }

  pty::TempDir dir_;
  // Must stay below dir_: members are initialised in order of declaration, and this one takes the
  // directory's path.
  test_support::ScopedEnv drive_{"DSPAN_DRIVE_F", dir_.path()};
};

TEST_F(FileServices, AttributesFollowModeNameAndKind) {
  struct Case {
    const char* name;
    mode_t mode;
    std::uint16_t attributes;
  };
  // The DOS bits add up: 0x20 archive, 0x01 read-only, 0x02 hidden. So 0444 gives 0x20 + 0x01 =
  // 0x21, and a leading dot gives 0x20 + 0x02 = 0x22. The directory below has 0x10 alone.
  const Case cases[] = {
      {"plain.txt", 0644, 0x20},
      {"locked.txt", 0444, 0x21},
      {"group_w.txt", 0464, 0x21},  // only the owner's write permission counts
      {".dotted", 0644, 0x22},
  };
  for (const Case& c : cases) {
    pty::write_file(dir_ / c.name, "x");
    ASSERT_EQ(chmod((dir_ / c.name).c_str(), c.mode), 0);
    EXPECT_EQ(dos::get_attributes(std::string("F:\\") + c.name), c.attributes) << c.name;
  }
  ASSERT_EQ(mkdir((dir_ / "SUB").c_str(), 0755), 0);
  EXPECT_EQ(dos::get_attributes("F:\\SUB"), 0x10);
}

TEST_F(FileServices, GetAttributesGivesNothingForAFileNotThere) {
  EXPECT_EQ(dos::get_attributes("F:\\MISSING"), std::nullopt);
  EXPECT_EQ(dos::get_attributes("F:\\NODIR\\MISSING"), std::nullopt);
  test_support::ScopedEnv no_drive("DSPAN_DRIVE_G", std::nullopt);
  EXPECT_EQ(dos::get_attributes("G:\\X"), std::nullopt);
}

TEST_F(FileServices, ClearingAndRestoringGivesBackTheExactMode) {
  // Only the owner's write bit may move. 0464 becomes 0664 when read-only is cleared and 0464
  // again when it is set; 0640 and 0604 are writable from the start, so neither call may change
  // them.
  const mode_t modes[] = {0444, 0464, 0400, 0555, 0640, 0604};
  for (const mode_t mode : modes) {
    const std::string path = dir_ / "source.dat";
    pty::write_file(path, "data");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    const std::optional<std::uint16_t> got = dos::get_attributes("F:\\source.dat");
    ASSERT_TRUE(got);
    const std::uint16_t attributes = *got;
    ASSERT_EQ(dos::set_attributes("F:\\source.dat", attributes & ~dos::attribute::read_only), 0);
    EXPECT_EQ(mode_of(path), mode | S_IWUSR) << std::oct << mode;
    ASSERT_EQ(dos::set_attributes("F:\\source.dat", attributes), 0);
    EXPECT_EQ(mode_of(path), mode) << std::oct << mode;
    // Removed so that the next round creates a new file instead of meeting one that still has this
    // round's mode.
    ASSERT_EQ(unlink(path.c_str()), 0);
  }
  EXPECT_NE(dos::set_attributes("F:\\MISSING", 0x20), 0);
}

TEST_F(FileServices, DeleteRefusesWhatDosRefuses) {
  pty::write_file(dir_ / "locked.txt", "keep");
  ASSERT_EQ(chmod((dir_ / "locked.txt").c_str(), 0444), 0);
  ASSERT_EQ(mkdir((dir_ / "SUB").c_str(), 0755), 0);
  struct Case {
    const char* path;
    const char* host_name;  // what must still be there afterwards
  };
  // The host lets a read-only file be unlinked, because it asks for write permission on the
  // directory and not on the file. The refusal of locked.txt therefore has to come from the
  // service.
  const Case cases[] = {
      {"F:\\MISSING.TXT", nullptr},
      {"F:\\locked.txt", "locked.txt"},
      {"F:\\SUB", "SUB"},
      {"H:\\ANY.TXT", nullptr},
  };
  test_support::ScopedEnv no_drive("DSPAN_DRIVE_H", std::nullopt);
  for (const Case& c : cases) {
    EXPECT_NE(dos::delete_file(c.path), 0) << c.path;
    if (c.host_name != nullptr) {
      EXPECT_TRUE(pty::file_exists(dir_ / c.host_name)) << c.path;
    }
  }
  EXPECT_EQ(pty::read_file(dir_ / "locked.txt"), "keep");
}

TEST_F(FileServices, DeleteRemovesAWritableFile) {
  pty::write_file(dir_ / "old.txt", "x");
  EXPECT_EQ(dos::delete_file("F:\\old.txt"), 0);
  EXPECT_FALSE(pty::file_exists(dir_ / "old.txt"));
}

TEST_F(FileServices, RenameNeverReplacesAnExistingFile) {
  pty::write_file(dir_ / "old.txt", "old content");
  pty::write_file(dir_ / "new.txt", "other content");
  // The host's plain rename replaces an existing target silently, so the error alone is not
  // enough: both contents are checked as well.
  EXPECT_EQ(dos::rename_file("F:\\old.txt", "F:\\new.txt"), dos::error::file_exists);
  EXPECT_EQ(pty::read_file(dir_ / "old.txt"), "old content");
  EXPECT_EQ(pty::read_file(dir_ / "new.txt"), "other content");
}

TEST_F(FileServices, RenameMovesTheFileToAFreeName) {
  pty::write_file(dir_ / "old.txt", "content");
  ASSERT_EQ(dos::rename_file("F:\\old.txt", "F:\\-old.txt"), 0);
  EXPECT_FALSE(pty::file_exists(dir_ / "old.txt"));
  EXPECT_EQ(pty::read_file(dir_ / "-old.txt"), "content");
  // The first rename took old.txt away, so this one finds no source, and it must not leave an
  // empty again.txt behind.
  EXPECT_EQ(dos::rename_file("F:\\old.txt", "F:\\again.txt"), dos::error::file_not_found);
  EXPECT_FALSE(pty::file_exists(dir_ / "again.txt"));
}

TEST_F(FileServices, SourceFileReadsExactCounts) {
  pty::write_file(dir_ / "src.bin", "0123456789");
  dos::SourceFile source;
  ASSERT_TRUE(source.open("F:\\src.bin").ok());
  std::array<std::byte, 4> four{};
  // Each read goes on where the last one ended: '0' to '3', then '4' to '7'. A request that cannot
  // be filled entirely counts as failed.
  ASSERT_TRUE(source.read_exact(four));
  EXPECT_EQ(static_cast<char>(four[0]), '0');
  ASSERT_TRUE(source.read_exact(four));
  EXPECT_EQ(static_cast<char>(four[3]), '7');
  EXPECT_FALSE(source.read_exact(four));  // only two bytes are left
  source.close();
  EXPECT_FALSE(source.read_exact(four));
  EXPECT_EQ(source.open("F:\\missing.bin"), dos::error::file_not_found);
}

TEST_F(FileServices, SourceFileTellsAChangeWhileItIsOpen) {
  struct Change {
    const char* what;
    // A plain function pointer will do because the lambdas capture nothing; the path comes in as
    // an argument.
    void (*make)(const std::string& path);
  };
  const Change changes[] = {
      {"bytes rewritten", [](const std::string& path) { pty::write_file(path, "01234567xx"); }},
      {"grown", [](const std::string& path) { pty::write_file(path, "0123456789+"); }},
      {"touched",
       [](const std::string& path) {
         pty::set_mtime(path, {1992, 8, 27, 9, 5, 40});
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    pty::write_file(dir_ / "src.bin", "0123456789");
    // A fixed time in the past makes each change visible. The rewritten text is again 10 bytes
    // long, so its size gives nothing away and only the file times can; the grown one has 11
    // bytes; the touched one keeps size and content and moves by 7 seconds.
    pty::set_mtime(dir_ / "src.bin", {1992, 8, 27, 9, 5, 33});
    dos::SourceFile source;
    ASSERT_TRUE(source.open("F:\\src.bin").ok());
    std::array<std::byte, 10> all{};
    ASSERT_TRUE(source.read_exact(all));
    // Reading the file must not count as a change, even if it moves the access time.
    EXPECT_FALSE(source.changed_since_open());
    change.make(dir_ / "src.bin");
    EXPECT_TRUE(source.changed_since_open());
  }
}

TEST_F(FileServices, SourceFileRefusesAFifoWithoutWaiting) {
  ASSERT_EQ(mkfifo((dir_ / "fifo.bin").c_str(), 0644), 0);
  dos::SourceFile source;
  // A blocking open of a FIFO for reading waits for a writer, and none ever comes here, so such an
  // open would hang the test instead of failing it.
  EXPECT_EQ(source.open("F:\\fifo.bin"), dos::error::access_denied);
  EXPECT_EQ(dos::read_whole_file("F:\\fifo.bin"), std::nullopt);
}

TEST_F(FileServices, ReadWholeFileGivesEveryByte) {
  std::string content(100000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) {
    // As 7 and 256 share no factor, the low byte runs through all 256 values. NUL, CR, LF and 0x1A
    // are among them, so any text handling that stops at or alters one of these would show.
    content[i] = static_cast<char>(i * 7);
  }
  pty::write_file(dir_ / "whole.bin", content);
  EXPECT_EQ(dos::read_whole_file("F:\\whole.bin"), content);
  EXPECT_EQ(dos::read_whole_file("F:\\missing.bin"), std::nullopt);
}

TEST_F(FileServices, OutputFileKeepsTheOldContentUntilTheFirstWrite) {
  const std::string index = dir_ / "DSPAN.$$$";
  pty::write_file(index, "the old index, longer than the new one\r\n");
  {
    dos::OutputFile output;
    ASSERT_TRUE(output.open("F:\\DSPAN.$$$").ok());
    EXPECT_EQ(pty::read_file(index), "the old index, longer than the new one\r\n");
    ASSERT_TRUE(output.write("new\r\n"));
    ASSERT_TRUE(output.write("line\r\n"));
    EXPECT_TRUE(output.close().ok());
  }
  // The old text had 40 bytes and the new has 11, so writing over it without cutting the file
  // would leave a tail.
  EXPECT_EQ(pty::read_file(index), "new\r\nline\r\n");
  {
    // Leaves its scope opened, but neither written nor closed. The destructor must not empty or
    // replace the file.
    dos::OutputFile unused;
    ASSERT_TRUE(unused.open("F:\\DSPAN.$$$").ok());
  }
  EXPECT_EQ(pty::read_file(index), "new\r\nline\r\n");
}

TEST_F(FileServices, OutputFileIsCreatedWhenMissing) {
  dos::OutputFile output;
  ASSERT_TRUE(output.open("F:\\LOG.TXT").ok());
  ASSERT_TRUE(output.write("x"));
  ASSERT_TRUE(output.close().ok());
  EXPECT_EQ(pty::read_file(dir_ / "LOG.TXT"), "x");
  EXPECT_FALSE(output.write("after close"));
  // A missing file is created, a missing directory is not.
  EXPECT_FALSE(output.open("F:\\NODIR\\LOG.TXT").ok());
}

TEST_F(FileServices, NoWriteGoesThroughALinkOnTheDisk) {
  pty::TempDir elsewhere;
  const std::string victim = elsewhere / "victim.txt";
  pty::write_file(victim, "must stay");
  // The links lie on the drive but lead out of it. Writing to either name must replace the link
  // with a regular file and leave the file it points to alone.
  ASSERT_EQ(symlink(victim.c_str(), (dir_ / "DSPAN.$$$").c_str()), 0);
  ASSERT_EQ(symlink(victim.c_str(), (dir_ / "COPY.DAT").c_str()), 0);

  dos::OutputFile output;
  ASSERT_TRUE(output.open("F:\\DSPAN.$$$").ok());
  ASSERT_TRUE(output.write("index"));
  ASSERT_TRUE(output.close().ok());
  ASSERT_TRUE(dos::target_open("F:\\COPY.DAT").ok());
  EXPECT_EQ(dos::target_write(bytes_of("copy")), 4u);
  EXPECT_EQ(dos::target_close({0, 0, 0, 0, 0}), 0);

  EXPECT_EQ(pty::read_file(victim), "must stay");
  for (const char* name : {"DSPAN.$$$", "COPY.DAT"}) {
    struct stat info {};
    // lstat looks at the name itself. stat would follow a surviving link, see the victim's regular
    // file and pass wrongly.
    ASSERT_EQ(lstat((dir_ / name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
  }
  EXPECT_EQ(pty::read_file(dir_ / "DSPAN.$$$"), "index");
  EXPECT_EQ(pty::read_file(dir_ / "COPY.DAT"), "copy");
}

TEST_F(FileServices, TargetIsStampedWithTheSourceMinute) {
  ASSERT_TRUE(dos::target_open("F:\\STAMPED.TXT").ok());
  EXPECT_EQ(dos::target_write(bytes_of("stamped")), 7u);
  ASSERT_EQ(dos::target_close({1992, 8, 27, 9, 5}), 0);

  const pty::LocalTime stamp = pty::mtime(dir_ / "STAMPED.TXT");
  EXPECT_EQ(stamp.year, 1992);
  EXPECT_EQ(stamp.month, 8);
  EXPECT_EQ(stamp.day, 27);
  EXPECT_EQ(stamp.hour, 9);
  EXPECT_EQ(stamp.minute, 5);
  EXPECT_EQ(stamp.second, 0);
  dos::FindRecord record;
  ASSERT_EQ(dos::find_first("F:\\STAMPED.TXT", record), 0);
  // A DOS date packs the years since 1980, the month and the day: 12 * 512 + 8 * 32 + 27 = 0x191B.
  // The time is 9 * 2048 + 5 * 32 = 0x48A0, with no seconds because the stamp given to
  // target_close ends at the minute.
  EXPECT_EQ(record.date, 0x191B);
  EXPECT_EQ(record.time, 0x48A0);
  EXPECT_EQ(record.size, 7u);
}

TEST_F(FileServices, TargetWithYearZeroKeepsTheTimeOfWriting) {
  const std::time_t before = std::time(nullptr);
  ASSERT_TRUE(dos::target_open("F:\\NOW.TXT").ok());
  // Year 0 turns stamping off, whatever the other fields hold. Equal times pass below, since both
  // are whole seconds and the write can fall in the same one.
  ASSERT_EQ(dos::target_close({0, 8, 27, 9, 5}), 0);
  struct stat info {};
  ASSERT_EQ(stat((dir_ / "NOW.TXT").c_str(), &info), 0);
  EXPECT_GE(info.st_mtime, before);
}

TEST_F(FileServices, TargetReplacesAnOldFileWhenClosedAndKeepsBytesUnchanged) {
  const std::string older(5000, 'o');
  pty::write_file(dir_ / "DATA.BIN", older);
  // The length is passed because the literal holds a NUL, where a constructor without it would
  // stop. The bytes are those that text handling tends to alter: line ends in both orders, NUL,
  // 0x1A and 0xFF.
  const std::string bytes("\r\n\0\x1a\xff\n\r", 7);
  ASSERT_TRUE(dos::target_open("F:\\DATA.BIN").ok());
  EXPECT_EQ(pty::read_file(dir_ / "DATA.BIN"), older);
  EXPECT_EQ(dos::target_write(bytes_of(bytes)), bytes.size());
  EXPECT_EQ(dos::target_write(bytes_of(bytes)), bytes.size());
  ASSERT_EQ(dos::target_close({1992, 8, 27, 9, 5}), 0);
  EXPECT_EQ(pty::read_file(dir_ / "DATA.BIN"), bytes + bytes);
}

/// The two ways a file is written until whole: with no name, on the host's own filesystems, or
/// under an unfinished name where unnamed files cannot be made (the double refuses them).
struct Route {
  const char* what;
  bool unnamed;
};
constexpr std::array<Route, 2> routes = {{{"with no name", true}, {"unfinished name", false}}};

TEST_F(FileServices, DiscardedTargetLeavesTheOlderFileAndNothingElse) {
  for (const Route& route : routes) {
    SCOPED_TRACE(route.what);
    // Optional, so that the double exists in the second round only and is gone when that round
    // ends. A new double refuses unnamed files until allow_unnamed_files is called, which is what
    // forces the unfinished name.
    std::optional<disk_test::FaultInjectingDisk> without_unnamed;
    if (!route.unnamed)
      without_unnamed.emplace();
    pty::write_file(dir_ / "DATA.BIN", "older");
    ASSERT_TRUE(dos::target_open("F:\\DATA.BIN").ok());
    EXPECT_EQ(dos::target_write(bytes_of(std::string(300000, 'h'))), 300000u);
    // Nothing of it is seen while it is written, or only its unfinished file.
    std::vector<std::string> writing = {"DATA.BIN"};
    // The unfinished name sorts after DATA.BIN, so appending it keeps the expected list in name
    // order.
    if (!route.unnamed)
      writing.emplace_back(dos::unfinished_file_name);
    EXPECT_EQ(pty::list_dir(dir_.path()), writing);
    dos::target_discard();
    EXPECT_EQ(pty::list_dir(dir_.path()), std::vector<std::string>{"DATA.BIN"});
    EXPECT_EQ(pty::read_file(dir_ / "DATA.BIN"), "older");
    EXPECT_EQ(dos::target_close({1992, 8, 27, 9, 5}),
              dos::error::invalid_handle);  // nothing open any more
  }
}

TEST_F(FileServices, UnnamedCopyThatCannotTakeItsNameLeavesNothingAndTheOlderFile) {
  struct Case {
    const char* what;
    disk_test::Call call;
    bool older;  ///< a file holds the name already: linked under the unfinished name, renamed
  };
  // A link cannot replace an existing name, so a copy over an older file needs the second step, a
  // rename, which swaps the files at once. In the close case the copy already has its name when
  // the failure comes, so that name has to be taken away again for the directory to end up empty.
  const Case cases[] = {{"the link of a new file", disk_test::Call::link, false},
                        {"the link beside an older file", disk_test::Call::link, true},
                        {"the renaming over an older file", disk_test::Call::rename, true},
                        {"the close after the link", disk_test::Call::close, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share the fixture's directory, so what the last one left is cleared first.
    for (const std::string& name : pty::list_dir(dir_.path()))
      ::unlink((dir_ / name).c_str());
    if (c.older)
      pty::write_file(dir_ / "DATA.BIN", "older");
    disk_test::FaultInjectingDisk disk;
    // Without this the double would refuse unnamed files and the cases would run the other route.
    disk.allow_unnamed_files();
    // The close fault is tied to "(unnamed)", the path under which the double knows such a file,
    // so that closing some other descriptor cannot use it up.
    disk.fail(c.call, 1, EIO, c.call == disk_test::Call::close ? "(unnamed)" : "");
    ASSERT_TRUE(dos::target_open("F:\\DATA.BIN").ok());
    EXPECT_EQ(dos::target_write(bytes_of("new copy")), 8u);
    EXPECT_FALSE(dos::target_close({1992, 8, 27, 9, 5}).ok());
    // Shows that the copy got as far as the step under test and did not fail earlier.
    EXPECT_EQ(disk.faults_given(), 1);
    EXPECT_EQ(pty::list_dir(dir_.path()),
              c.older ? std::vector<std::string>{"DATA.BIN"} : std::vector<std::string>{});
    if (c.older) {
      EXPECT_EQ(pty::read_file(dir_ / "DATA.BIN"), "older");
    }
  }
}

TEST_F(FileServices, FileOfAnUnfinishedNameIsNeverRemovedNorWrittenThrough) {
  // A user's own file of that name, or a link of it to a file of theirs elsewhere.
  pty::TempDir elsewhere;
  pty::write_file(elsewhere / "theirs", "theirs");
  for (const Route& route : routes) {
    // With the two routes this makes eight rounds: a file or a link holding the unfinished name,
    // met by a copy or by the index.
    for (const bool link : {false, true}) {
      for (const bool index : {false, true}) {
        SCOPED_TRACE(std::string(route.what) + (link ? ", a link" : ", a file") +
                     (index ? ", the index" : ", a copy"));
        std::optional<disk_test::FaultInjectingDisk> without_unnamed;
        if (!route.unnamed)
          without_unnamed.emplace();
        // unlink removes a symbolic link itself, so clearing up after a link round leaves the file
        // elsewhere untouched.
        for (const std::string& name : pty::list_dir(dir_.path()))
          ::unlink((dir_ / name).c_str());
        const std::string held = dir_ / std::string(dos::unfinished_file_name);
        if (link)
          ASSERT_EQ(::symlink((elsewhere / "theirs").c_str(), held.c_str()), 0);
        else
          pty::write_file(held, "mine");
        if (index) {
          dos::OutputFile output;
          ASSERT_TRUE(output.open("F:\\DSPAN.$$$").ok());
          ASSERT_TRUE(output.write("line\r\n"));
          ASSERT_TRUE(output.close().ok());
        } else {
          ASSERT_TRUE(dos::target_open("F:\\COPY.DAT").ok());
          EXPECT_EQ(dos::target_write(bytes_of("copy")), 4u);
          ASSERT_EQ(dos::target_close({1992, 8, 27, 9, 5}), 0);
        }
        const std::string written = index ? "DSPAN.$$$" : "COPY.DAT";
        EXPECT_EQ(pty::read_file(dir_ / written), index ? "line\r\n" : "copy");
        // Exactly two names may remain, so no further temporary file is left. The order is by
        // byte: '-' comes before '.', which puts DSPAN-PARTIAL.$$$ ahead of DSPAN.$$$ but behind
        // COPY.DAT.
        EXPECT_EQ(pty::list_dir(dir_.path()),
                  (std::vector<std::string>{index ? "DSPAN-PARTIAL.$$$" : "COPY.DAT",
                                            index ? "DSPAN.$$$" : "DSPAN-PARTIAL.$$$"}));
        EXPECT_EQ(pty::read_file(held), link ? "theirs" : "mine");
        EXPECT_EQ(pty::read_file(elsewhere / "theirs"), "theirs");
      }
    }
  }
}

TEST_F(FileServices, NameHeldByAnythingButAFileIsRefusedUnopened) {
  // A reader on the FIFO would see a writer come and go if the name were ever opened.
  ASSERT_EQ(mkfifo((dir_ / "FIFO.DAT").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((dir_ / "DIR.DAT").c_str(), 0755), 0);
  // Non-blocking, or this open would itself wait for a writer.
  const int reader = open((dir_ / "FIFO.DAT").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (const char* name : {"FIFO.DAT", "DIR.DAT"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(dos::target_open(std::string("F:\\") + name).ok());
    dos::OutputFile output;
    EXPECT_FALSE(output.open(std::string("F:\\") + name).ok());
  }
  // Only POLLIN is asked for, but poll reports a hang-up unasked. A writer that had come and gone
  // would leave one, so a result of 0 means that there was none. The timeout of 0 keeps the check
  // from waiting.
  struct pollfd poll_reader {
    reader, POLLIN, 0
  };
  EXPECT_EQ(poll(&poll_reader, 1, 0), 0) << "a writer opened the FIFO";
  close(reader);
  struct stat info {};
  ASSERT_EQ(lstat((dir_ / "FIFO.DAT").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(pty::list_dir(dir_.path()), (std::vector<std::string>{"DIR.DAT", "FIFO.DAT"}));
}

TEST_F(FileServices, WithNoTargetNothingIsWritten) {
  // The open target belongs to no fixture, so this relies on each earlier test in the same process
  // having closed or discarded its own.
  EXPECT_EQ(dos::target_write(bytes_of("lost")), 0u);
  EXPECT_EQ(dos::target_close({1992, 8, 27, 9, 5}), dos::error::invalid_handle);
  EXPECT_FALSE(dos::target_open("F:\\NODIR\\X.TXT").ok());
  // The failed open left no target behind: a write still takes nothing, and a close has nothing to
  // end.
  EXPECT_EQ(dos::target_write(bytes_of("lost")), 0u);
  EXPECT_EQ(dos::target_close({0, 0, 0, 0, 0}), dos::error::invalid_handle);
  test_support::ScopedEnv no_drive("DSPAN_DRIVE_H", std::nullopt);
  EXPECT_FALSE(dos::target_open("H:\\X.TXT").ok());
  ASSERT_TRUE(dos::target_open("F:\\ONCE.TXT").ok());
  EXPECT_EQ(dos::target_close({0, 0, 0, 0, 0}), 0);
  EXPECT_EQ(dos::target_close({0, 0, 0, 0, 0}), dos::error::invalid_handle);  // already closed
}

}  // namespace
