#include "dos/host/held_directory.h"

#include <fcntl.h>

#include <utility>

#include "dos/host/disk_interface.h"
#include "dos/host/owned_fd.h"

namespace dos {

namespace {

struct HeldDirectory {
  std::string path;
  bool opened = false;  ///< the open of `path` was tried; `fd` says how it went
  OwnedFd fd;
};

HeldDirectory& held() {
  // Never destroyed: it may still be open when the process ends, closed with it.
  static HeldDirectory* const directory = new HeldDirectory;
  return *directory;
}

}  // namespace

int held_directory(std::string_view directory) {
  HeldDirectory& current = held();
  if (current.opened && current.path == directory)
    return current.fd.get();
  current.fd.close();
  current.path = directory;
  current.fd = OwnedFd(disks().open(current.path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  current.opened = true;
  return current.fd.get();
}

int descriptor_if_held(std::string_view directory) {
  const HeldDirectory& current = held();
  return current.opened && current.path == directory ? current.fd.get() : -1;
}

void let_go_of_held_directory() {
  HeldDirectory& current = held();
  current.fd.close();
  current.path.clear();
  current.opened = false;
}

}  // namespace dos
