#include "dos/disk/file_identity.h"

#include <sys/stat.h>

#include <string>

#include "dos/disk/drives.h"

namespace dos {

namespace {

std::optional<FileIdentity> identity_of(const std::string& host, bool follow_link) {
  struct stat info {};
  if ((follow_link ? stat(host.c_str(), &info) : lstat(host.c_str(), &info)) != 0) {
    return std::nullopt;
  }
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

std::optional<FileIdentity> identity_to_read(std::string_view path) {
  const std::optional<std::string> host = host_path(path);
  if (!host) {
    return std::nullopt;
  }
  return identity_of(*host, true);
}

std::optional<FileIdentity> identity_to_change(std::string_view path) {
  const PathToChange to_change = host_path_to_change(path);
  if (!to_change.status.ok()) {
    return std::nullopt;
  }
  return identity_of(to_change.host, false);
}

}  // namespace dos
