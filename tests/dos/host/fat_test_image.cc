/*
 * Gives the FAT tests their means: running shell commands, making images with mkfs.fat, reading
 * and writing whole files through a mounted volume, and changing bytes of an image directly.
 * make_image builds on run and shell_quoted, while write_file and read_file work on a volume such
 * as mount returns. Failures in making, mounting or poking are reported to the running test; the
 * file helpers return an error for the caller to judge.
 */
#include "dos/host/fat_test_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <span>
#include <vector>

#include "dos/host/fat_file_reader.h"
#include "dos/host/fat_file_writer.h"
#include "dos/host/file_byte_store.h"

namespace fat_test {

CommandResult run(const std::string& command) {
  CommandResult result{-1, {}};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    return result;
  }
  char buffer[4096];
  std::size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    result.output.append(buffer, got);
  }
  // This is a wait status, not an exit code: a command that exits with 1 gives 256. Zero still
  // means success, and -1 stays in place when no pipe could be opened.
  result.status = pclose(pipe);
  return result;
}

std::string shell_quoted(std::string_view text) {
  std::string text_quoted = "'";
  for (char c : text) {
    // A quote cannot stand inside single quotes, so they are closed, an escaped quote is added and
    // they are opened again: it's becomes 'it'\''s'.
    text_quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return text_quoted + "'";
}

void make_image(const std::string& path, const std::string& options) {
  // mkfs.fat -C refuses to overwrite a file, so an older image has to go first.
  std::remove(path.c_str());
  // `-F 16 -s 2 8192` splits into blocks 8192 and flags `-F 16 -s 2`. Without a space rfind gives
  // npos, and npos + 1 wraps to 0, so `1440` is taken whole and the flags stay empty.
  std::string blocks = options.substr(options.rfind(' ') + 1);
  std::string flags = options.size() > blocks.size() ? options.substr(0, options.rfind(' ')) : "";
  CommandResult made = run("mkfs.fat -C " + flags + " " + shell_quoted(path) + " " + blocks);
  ASSERT_EQ(made.status, 0) << made.output;
}

std::unique_ptr<dos::FatVolume> mount(const std::string& path) {
  dos::FatResult<std::unique_ptr<dos::FatVolume>> mounted =
      dos::FatVolume::mount(dos::FileByteStore::open(path));
  EXPECT_EQ(mounted.error, dos::FatError::ok) << dos::describe(mounted.error);
  return std::move(mounted.value);
}

dos::FatError write_file(dos::FatVolume& volume, std::string_view path, std::string_view content,
                         std::uint16_t date, std::uint16_t time) {
  dos::FatResult<std::unique_ptr<dos::FatFileWriter>> writer = volume.create_file(path);
  if (!writer.ok()) {
    return writer.error;
  }
  // Odd pieces, so runs of whole clusters and partial tails both occur.
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(content.data()),
                                      content.size());
  std::size_t piece = 700;
  while (!bytes.empty()) {
    std::size_t count = std::min(piece, bytes.size());
    dos::FatError written = writer.value->write(bytes.first(count));
    if (written != dos::FatError::ok) {
      return written;
    }
    bytes = bytes.subspan(count);
    // The pieces run 700, 2101, 6304, 18913 and so on, none of these a multiple of 512.
    piece = piece * 3 + 1;
  }
  // Reached only when every piece was written; an earlier error returns without a commit.
  return writer.value->commit(date, time);
}

dos::FatResult<std::string> read_file(dos::FatVolume& volume, std::string_view path) {
  dos::FatResult<std::unique_ptr<dos::FatFileReader>> reader = volume.open_file(path);
  if (!reader.ok()) {
    return {reader.error};
  }
  std::string content;
  std::vector<std::uint8_t> buffer(1000);
  for (;;) {
    dos::FatResult<std::size_t> got = reader.value->read(buffer);
    if (!got.ok()) {
      return {got.error};
    }
    // A read of zero bytes marks the end of the file, so an empty file gives an empty string and
    // no error.
    if (got.value == 0) {
      break;
    }
    content.append(reinterpret_cast<const char*>(buffer.data()), got.value);
  }
  return {dos::FatError::ok, content};
}

void poke(const std::string& path, std::uint64_t offset, std::string_view bytes) {
  // Opening for both reading and writing keeps the existing content and fails if the file is
  // missing; output alone would truncate it.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good()) << path;
}

}  // namespace fat_test
