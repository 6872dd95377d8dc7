#include "dos/disk/drive_lock.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include "dos/disk/host_files.h"

namespace dos {

namespace {

/// Not on any medium, and the same for every user, so that runs of different users see each
/// other; the files are left there, since removing a lock file races with its next taker.
constexpr std::string_view lock_directory = "/tmp";

/// The locks this process holds, by lock file: a second claim of the same drive is no conflict.
std::map<std::string, OwnedFd> held;

/// The root as the one name of its directory entry: its parent's real path and its own name,
/// so that a link stands for itself (re-pointing it is swapping the disk) rather than for the
/// disk it leads to now.
std::string canonical_root(std::string_view named) {
  std::string root(named);
  while (root.size() > 1 && root.back() == '/') {
    root.pop_back();
  }
  const std::string_view name = last_component(root);
  if (name.empty() || name == "." || name == "..") {
    return real_path(root).value_or(root);
  }
  const std::optional<std::string> parent = real_path(parent_directory(root));
  if (!parent) {
    return root;
  }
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

OwnedFd open_lock_file(const std::string& path) {
  constexpr int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  OwnedFd fd(open(path.c_str(), flags | O_CREAT, 0644));
  if (!fd.valid() && errno == EACCES) {
    // Another user's file in the sticky directory may be opened but not "created".
    fd = OwnedFd(open(path.c_str(), flags));
  }
  struct stat info {};
  if (!fd.valid() || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return OwnedFd();
  }
  // Readable for every user whatever the umask: a lock needs only a descriptor to read.
  fchmod(fd.get(), 0644);
  return fd;
}

}  // namespace

std::string drive_lock_path(std::string_view root) {
  std::array<char, 17> hex{};
  std::snprintf(hex.data(), hex.size(), "%016llx",
                static_cast<unsigned long long>(fnv1a(canonical_root(root))));
  return std::string(lock_directory) + "/dspan-drive-" + hex.data() + ".lock";
}

bool claim_drive(char letter) {
  const char upper = static_cast<char>(letter & ~0x20);
  if (upper < 'A' || upper > 'Z') {
    return true;
  }
  const std::string variable = std::string("DSPAN_DRIVE_") + upper;
  const char* root = std::getenv(variable.c_str());
  if (root == nullptr || *root == '\0') {
    return true;
  }
  const std::string path = drive_lock_path(root);
  if (held.count(path) != 0) {
    return true;
  }
  OwnedFd fd = open_lock_file(path);
  if (!fd.valid()) {
    return true;  // no lock can be had here at all: the run is not stopped for that
  }
  if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    return errno != EWOULDBLOCK;
  }
  held.emplace(path, std::move(fd));
  return true;
}

}  // namespace dos
