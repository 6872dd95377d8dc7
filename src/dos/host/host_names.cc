/*
 * Takes host paths apart and joins them as plain text split at '/'; only real_path asks the disk.
 */
#include "dos/host/host_names.h"

#include "dos/host/disk_interface.h"

namespace dos {

std::string_view parent_of(std::string_view host_path) {
  const std::size_t slash = host_path.rfind('/');
  if (slash == std::string_view::npos) {
    return ".";
  }
  // For "/SAVE" the slash is the root itself, and cutting before it would leave an empty path.
  if (slash == 0) {
    return "/";
  }
  return host_path.substr(0, slash);
}

std::string parent_directory(std::string_view host_path) {
  return std::string(parent_of(host_path));
}

std::string_view last_component(std::string_view host_path) {
  const std::size_t slash = host_path.rfind('/');
  // A path ending in '/' gives an empty name.
  return slash == std::string_view::npos ? host_path : host_path.substr(slash + 1);
}

std::string joined(std::string_view directory, std::string_view name) {
  std::string path;
  assign_joined(path, directory, name);
  return path;
}

void assign_joined(std::string& path, std::string_view directory, std::string_view name) {
  // Neither view may point into `path`, which is overwritten before `name` is read.
  path.reserve(directory.size() + 1 + name.size());
  path.assign(directory);
  // An empty `directory` counts as the root: "X" becomes "/X".
  if (path.empty() || path.back() != '/') {
    path += '/';
  }
  path += name;
}

std::optional<std::string> real_path(const std::string& path) {
  return disks().real_path(path);
}

bool lies_below(std::string_view path, std::string_view root) {
  if (root == "/") {
    return !path.empty() && path.front() == '/';
  }
  // The slash keeps "/disk2/X" from lying below "/disk"; the size test first keeps the index in
  // range.
  return path.size() > root.size() && path.substr(0, root.size()) == root &&
         path[root.size()] == '/';
}

}  // namespace dos
