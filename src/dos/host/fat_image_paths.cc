/*
 * Splits and joins paths by text alone, with '/' as separator and the empty string as the image's
 * root; no filesystem is asked.
 */
#include "dos/host/fat_image_paths.h"

namespace dos {

namespace {

// Leaves a lone "/" standing, so a path of slashes does not become empty.
std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/')
    path.remove_suffix(1);
  return path;
}

}  // namespace

std::optional<std::string> path_in_image(std::string_view image, std::string_view host_path) {
  image = without_trailing_slashes(image);
  if (image.empty() || host_path.substr(0, image.size()) != image)
    return std::nullopt;
  std::string_view rest = host_path.substr(image.size());
  if (rest.empty())
    return std::string();
  // "<image>X" is a sibling of the image, not a file in it.
  if (rest.front() != '/')
    return std::nullopt;
  // Doubled slashes after the image are dropped too: "<image>//SAVE/" gives "SAVE".
  while (!rest.empty() && rest.front() == '/')
    rest.remove_prefix(1);
  return std::string(without_trailing_slashes(rest));
}

std::string directory_in_image(std::string_view inner) {
  const std::size_t slash = inner.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(inner.substr(0, slash));
}

std::string joined_in_image(std::string_view inner, std::string_view name) {
  // The root adds no slash, so a joined path stays relative.
  if (inner.empty())
    return std::string(name);
  return std::string(inner) + "/" + std::string(name);
}

}  // namespace dos
