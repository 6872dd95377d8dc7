#ifndef DSPAN_DOS_DISK_FILE_IDENTITY_H_
#define DSPAN_DOS_DISK_FILE_IDENTITY_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace dos {

/// Which host file a path reaches: the same device and inode are the very same file, however
/// the path was spelt and whichever drive or link led there.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  // NOLINTNEXTLINE(modernize-use-nullptr): the tidy of this toolchain misreads a defaulted <=>
  auto operator<=>(const FileIdentity&) const = default;
};

/// The file a source at `path` is read from, links followed; nothing when there is none.
std::optional<FileIdentity> identity_to_read(std::string_view path);

/// The file a delete or rename of `path` acts on: a link itself, not what it names. Nothing
/// when there is none, or when the change would be refused on the way to it.
std::optional<FileIdentity> identity_to_change(std::string_view path);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_FILE_IDENTITY_H_
