#include "dos/host/entry_attributes.h"

#include <sys/stat.h>

#include "dos/disk/find.h"

namespace dos {

std::uint8_t attribute_of_entry(unsigned mode, std::string_view name) {
  std::uint8_t attributes = 0;
  if ((mode & S_IWUSR) == 0) {
    attributes |= attribute::read_only;
  }
  // "." and ".." are the directory itself and its parent, not hidden names.
  if (!name.empty() && name.front() == '.' && name != "." && name != "..") {
    attributes |= attribute::hidden;
  }
  if (S_ISDIR(mode)) {
    attributes |= attribute::directory;
  } else if (S_ISREG(mode)) {
    attributes |= attribute::archive;
  }
  return attributes;
}

}  // namespace dos
