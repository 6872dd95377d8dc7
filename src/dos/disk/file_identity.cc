/*
 * Reduces a path to its host file's device and inode, resolved one way for reading and another for
 * changing.
 */
#include "dos/disk/file_identity.h"

#include <string>

#include "dos/host/disk_interface.h"
#include "dos/host/drive_mapping.h"

namespace dos {

namespace {

std::optional<FileIdentity> identity_of(const std::string& host, bool follow_link) {
  const std::optional<FileStatus> info =
      disks().status(host, follow_link ? Links::follow : Links::not_followed);
  // A lookup that fails for whatever reason gives nothing, so an empty result does not prove the
  // file absent.
  if (!info) {
    return std::nullopt;
  }
  return FileIdentity{info->device, info->inode};
}

}  // namespace

std::optional<FileIdentity> identity_to_read(std::string_view path) {
  const std::optional<std::string> host = mapped_host_path(path);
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
  // A link and its target differ here, while identity_to_read gives both the same identity.
  return identity_of(to_change.host, false);
}

}  // namespace dos
