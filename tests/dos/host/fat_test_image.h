#ifndef DSPAN_TESTS_DOS_HOST_FAT_TEST_IMAGE_H_
#define DSPAN_TESTS_DOS_HOST_FAT_TEST_IMAGE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dos/host/fat_volume.h"

namespace fat_test {

/// What a command printed and how it ended.
struct CommandResult {
  int status;
  std::string output;
};

/// Runs `command` with the shell, standard error joined to standard output.
CommandResult run(const std::string& command);

/// The shell's quoting of `text`.
std::string shell_quoted(std::string_view text);

/// An image `mkfs.fat` makes with `options` (for example "1440" or "-F 16 -s 2 8192").
void make_image(const std::string& path, const std::string& options);

/// The volume in the image file at `path`; a failed check when it cannot be mounted.
std::unique_ptr<dos::FatVolume> mount(const std::string& path);

/// Writes the whole file `path` of `content` and commits it with `date` and `time`.
dos::FatError write_file(dos::FatVolume& volume, std::string_view path, std::string_view content,
                         std::uint16_t date = 0x5865, std::uint16_t time = 0x6A60);

/// The whole file `path` as the volume reads it.
dos::FatResult<std::string> read_file(dos::FatVolume& volume, std::string_view path);

/// Puts `bytes` at `offset` of the file at `path`.
void poke(const std::string& path, std::uint64_t offset, std::string_view bytes);

}  // namespace fat_test

#endif  // DSPAN_TESTS_DOS_HOST_FAT_TEST_IMAGE_H_
