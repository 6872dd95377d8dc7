#include "dos/host/numbered_drives.h"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "dos/host/disk_interface.h"
#include "dos/host/file_byte_store.h"
#include "dos/host/host_names.h"

namespace dos {

namespace {

/// The disk each numbered drive holds: it changes only when a disk is asked for.
std::array<int, 26> disk_in_drive = [] {
  std::array<int, 26> disks{};
  disks.fill(1);
  return disks;
}();

std::string host_reason(int error) {
  return std::strerror(error);
}

/// Makes `directory` and every folder above it that is missing, as mkdir -p does.
std::optional<std::string> make_folders(const std::string& directory) {
  if (something_at(directory))
    return std::nullopt;
  const std::string parent = parent_directory(directory);
  if (parent != directory && parent != "." && parent != "/") {
    if (std::optional<std::string> failure = make_folders(parent))
      return failure;
  }
  if (disk_interface().make_directory(AT_FDCWD, directory, 0777) != 0 && errno != EEXIST)
    return host_reason(errno);
  return std::nullopt;
}

/// Makes the image under a name of its own first: a run stopped while formatting leaves no
/// image that looks made.
std::optional<std::string> make_image(const std::string& path, FloppyFormat format) {
  if (std::optional<std::string> failure = make_folders(parent_directory(path)))
    return failure;
  const std::string unfinished = path + ".DSPAN-PARTIAL";
  std::unique_ptr<FileByteStore> store = FileByteStore::create(unfinished, floppy_bytes(format));
  if (!store)
    return host_reason(errno);
  const FatError formatted = format_floppy(*store, format, fresh_volume_serial());
  const bool synced = formatted == FatError::ok && store->sync();
  store.reset();
  if (!synced || disk_interface().rename(unfinished, path) != 0) {
    const std::string reason =
        formatted != FatError::ok ? std::string(describe(formatted)) : host_reason(errno);
    disk_interface().remove(unfinished);
    return reason;
  }
  return std::nullopt;
}

}  // namespace

std::string numbered_disk_root(std::size_t index, std::string_view variable) {
  if (!looks_like_pattern(variable) || index >= disk_in_drive.size())
    return std::string(variable);
  const std::optional<DiskPattern> pattern = parse_disk_pattern(variable);
  // A value that is no pattern was refused at the start; it names no disk.
  return pattern ? pattern->disk_path(disk_in_drive[index]) : std::string();
}

void put_numbered_disk(std::size_t index, int disk) {
  if (index < disk_in_drive.size())
    disk_in_drive[index] = disk;
}

std::optional<std::string> make_numbered_disk(const DiskPattern& pattern, int disk,
                                              std::optional<FloppyFormat> format) {
  const std::string path = pattern.disk_path(disk);
  if (something_at(path))
    return std::nullopt;
  if (!pattern.names_images)
    return make_folders(path);
  if (!format)
    return std::string("no floppy format is named for its image");
  return make_image(path, *format);
}

bool something_at(const std::string& host_path) {
  return disk_interface().status(host_path, Links::not_followed).has_value();
}

}  // namespace dos
