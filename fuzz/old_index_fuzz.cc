// An index file from a disk is outside input: reading it either succeeds or ends the run with an
// error report, and the index stays on the disk as it was either way: it leaves only once the
// update knows it can go through.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos/program_end.h"
#include "table/index_file.h"

namespace {

std::string drive_directory() {
  static std::string directory = [] {
    char name[] = "/tmp/dspan-fuzz-XXXXXX";
    if (mkdtemp(name) == nullptr) {
      std::abort();
    }
    setenv("DSPAN_DRIVE_A", name, 1);
    return std::string(name);
  }();
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string host = drive_directory() + "/DSPAN.$$$";
  std::FILE* file = std::fopen(host.c_str(), "wb");
  if (file == nullptr) {
    std::abort();
  }
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  struct stat info {};
  try {
    OldIndex old = read_old_index("A:\\DSPAN.$$$", size / index_line_bytes);
    // A read index is still on the disk, whole, and every entry is on a disk of the set.
    if (old.entries.size() != size / index_line_bytes || stat(host.c_str(), &info) != 0 ||
        static_cast<std::size_t>(info.st_size) != size || old.last_disk < 1) {
      std::abort();
    }
    for (const FileRecord& entry : old.entries) {
      if (entry.disk < 1)
        std::abort();
    }
  } catch (const dos::ProgramEnd& end) {
    // A refused index stays on the disk as it was.
    if (end.status != 1 || stat(host.c_str(), &info) != 0 ||
        static_cast<std::size_t>(info.st_size) != size) {
      std::abort();
    }
  }
  unlink(host.c_str());
  return 0;
}
