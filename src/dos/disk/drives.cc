#include "dos/disk/drives.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace dos {

namespace {

std::optional<char> upper_letter(char letter) {
  if (letter >= 'a' && letter <= 'z') {
    return static_cast<char>(letter - 'a' + 'A');
  }
  if (letter >= 'A' && letter <= 'Z') {
    return letter;
  }
  return std::nullopt;
}

bool is_directory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string with_slashes(std::string_view path) {
  std::string host(path);
  for (char& c : host) {
    if (c == '\\') {
      c = '/';
    }
  }
  return host;
}

}  // namespace

std::optional<std::string> drive_root(char letter) {
  const std::optional<char> upper = upper_letter(letter);
  if (!upper) {
    return std::nullopt;
  }
  // Read afresh every time: swapping a disk re-points the root while a prompt waits.
  const std::string variable = std::string("DSPAN_DRIVE_") + *upper;
  const char* value = std::getenv(variable.c_str());
  if (value == nullptr || *value == '\0') {
    return std::nullopt;
  }
  std::string root(value);
  if (!is_directory(root)) {
    return std::nullopt;
  }
  while (root.size() > 1 && root.back() == '/') {
    root.pop_back();
  }
  return root;
}

std::optional<std::string> host_path(std::string_view dos_path) {
  dos_path = dos_path.substr(0, dos_path.find('\0'));
  if (dos_path.size() < 2 || dos_path[1] != ':') {
    return with_slashes(dos_path);
  }
  std::optional<std::string> root = drive_root(dos_path[0]);
  if (!root) {
    return std::nullopt;
  }
  std::string_view rest = dos_path.substr(2);
  if (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) {
    rest.remove_prefix(1);
  }
  if (rest.empty()) {
    return root;
  }
  if (root->back() != '/') {
    *root += '/';
  }
  return *root + with_slashes(rest);
}

}  // namespace dos
