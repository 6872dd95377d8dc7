// An index file from a disk is outside input: reading it either succeeds or ends the run with an
// error report, and a refused index is left on the disk.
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
  try {
    OldIndex old = read_old_index("A:\\DSPAN.$$$", size / index_line_bytes);
    if (old.entries.size() != size / index_line_bytes) {
      std::abort();
    }
  } catch (const dos::ProgramEnd& end) {
    struct stat info {};
    if (end.status != 1 || stat(host.c_str(), &info) != 0) {
      std::abort();
    }
  }
  unlink(host.c_str());
  return 0;
}
