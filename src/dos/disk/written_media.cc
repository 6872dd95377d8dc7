/*
 * Gathers changed paths in sets, one entry however often noted, and flushes them together on
 * request, so writing a file costs no sync of its own.
 */
#include "dos/disk/written_media.h"

#include <fcntl.h>
#include <unistd.h>

#include <set>

#include "dos/disk/host_files.h"

namespace dos {

namespace {

std::set<std::string> written_directories;
#ifndef __linux__
std::set<std::string> written_files;
#endif

void sync_path(const std::string& path) {
  OwnedFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // A noted unfinished file has often been renamed or removed by now, so a path that won't open is
  // passed over.
  if (!fd.valid()) {
    return;
  }
#ifdef __linux__
  // One call puts the whole filesystem of the directory on its medium.
  syncfs(fd.get());
#else
  fsync(fd.get());
#endif
}

}  // namespace

void note_written(const std::string& host_path) {
  written_directories.insert(parent_directory(host_path));
#ifndef __linux__
  written_files.insert(host_path);
#endif
}

void sync_written_drives() {
#ifndef __linux__
  // File contents are flushed before the directories that name them.
  for (const std::string& file : written_files) {
    sync_path(file);
  }
  written_files.clear();
#endif
  for (const std::string& directory : written_directories) {
    sync_path(directory);
  }
  written_directories.clear();
}

}  // namespace dos
