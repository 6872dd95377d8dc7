#include "dos/host/drive_claim.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "dos/host/disk_interface.h"
#include "dos/host/host_names.h"
#include "dos/host/owned_fd.h"

namespace dos {

namespace {

/// The claims this process holds, by name: a second claim of the same drive is no conflict.
std::map<std::string, OwnedFd> held;

std::vector<std::string> components_of(std::string_view path) {
  std::vector<std::string> components;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    if (!name.empty() && name != ".")
      components.emplace_back(name);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return components;
}

std::string path_of_components(const std::vector<std::string>& components) {
  std::string path;
  for (const std::string& name : components)
    path += "/" + name;
  return path.empty() ? "/" : path;
}

bool is_link(const std::string& path) {
  const std::optional<FileStatus> entry = disks().status(path, Links::not_followed);
  return entry && entry->is_link();
}

/// The root spelt once, from the root directory: no `.`, no repeated or trailing separator,
/// and each `..` taken back over the name before it as the host takes it: through that name's
/// real path when the name is a link.
std::string normalised_root(std::string_view named) {
  std::string absolute(named);
  if (!named.starts_with('/'))
    absolute = real_path(".").value_or("") + "/" + absolute;
  std::vector<std::string> kept;
  for (std::string& name : components_of(absolute)) {
    if (name != "..") {
      kept.push_back(std::move(name));
      continue;
    }
    if (const std::string before = path_of_components(kept); is_link(before))
      kept = components_of(real_path(before).value_or(before));
    if (!kept.empty())
      kept.pop_back();
  }
  return path_of_components(kept);
}

/// The root as the one name of its directory entry: its parent's real path and its own name,
/// so that a link stands for itself (re-pointing it is swapping the disk) rather than for the
/// disk it leads to now.
std::string canonical_root(std::string_view named) {
  std::string root = normalised_root(named);
  const std::string_view name = last_component(root);
  if (root == "/")
    return root;
  const std::optional<std::string> parent = real_path(parent_directory(root));
  if (!parent)
    return root;
  return (*parent == "/" ? "" : *parent) + "/" + std::string(name);
}

std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

/// The claim is a socket bound to the drive's name in the abstract namespace: no file, so
/// nothing anyone plants in a shared directory can stand in for it or be changed by it, and
/// the name is let go by the kernel when the process ends, however it ends.
}  // namespace

DriveClaim claim_drive_by_name(const std::string& name) {
  OwnedFd socket_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket_fd.valid())
    return {DriveClaim::Outcome::failed, std::strerror(errno)};
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The leading NUL of sun_path puts the name in the abstract namespace.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (bind(socket_fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    if (errno == EADDRINUSE)
      return {DriveClaim::Outcome::in_use, {}};
    return {DriveClaim::Outcome::failed, std::strerror(errno)};
  }
  held.emplace(name, std::move(socket_fd));
  return {};
}

std::string drive_lock_name(std::string_view root) {
  std::array<char, 17> hex{};
  std::snprintf(hex.data(), hex.size(), "%016llx",
                static_cast<unsigned long long>(fnv1a(canonical_root(root))));
  return std::string("dspan-drive-") + hex.data();
}

bool drive_claim_held(const std::string& name) {
  return held.count(name) != 0;
}

}  // namespace dos
