// Any image mounts or is refused; every directory walks and every file reads to its end or
// fails, never reading outside the image and never looping.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dos/host/byte_store.h"
#include "dos/host/fat_file_reader.h"
#include "dos/host/fat_volume.h"

namespace {

// Lists one directory, goes into its subdirectories and reads each file to its end. A listing or
// open that fails is a fair outcome for a broken image, so it is passed over.
void walk(dos::FatVolume& volume, const std::string& path, int depth) {
  dos::FatResult<std::vector<dos::FatEntry>> listed = volume.list(path);
  // Bounds the recursion when an image's directories lead back to themselves: the root is depth 0,
  // and nothing listed at depth 9 is visited.
  if (!listed.ok() || depth > 8) {
    return;
  }
  for (const dos::FatEntry& entry : listed.value) {
    std::string inner = path + "/" + entry.name;
    if (entry.is_directory()) {
      walk(volume, inner, depth + 1);
      continue;
    }
    dos::FatResult<std::unique_ptr<dos::FatFileReader>> reader = volume.open_file(inner);
    if (!reader.ok()) {
      continue;
    }
    std::vector<std::uint8_t> buffer(4096);
    std::uint64_t total = 0;
    for (;;) {
      dos::FatResult<std::size_t> got = reader.value->read(buffer);
      if (!got.ok() || got.value == 0) {
        break;
      }
      total += got.value;
    }
    // A cluster chain can be longer than the size in the directory entry; a reader that followed
    // it past size() is caught here.
    if (total > reader.value->size()) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dos::FatResult<std::unique_ptr<dos::FatVolume>> mounted = dos::FatVolume::mount(
      std::make_unique<dos::MemoryByteStore>(std::vector<std::uint8_t>(data, data + size)));
  if (!mounted.ok()) {
    return 0;
  }
  walk(*mounted.value, "", 0);
  dos::FatSpace space = mounted.value->space();
  if (space.free_clusters > space.total_clusters) {
    std::abort();
  }
  // Comes last, after the walk and the count; its result is ignored, so only a crash or hang fails
  // here.
  mounted.value->free_lost_clusters();
  return 0;
}
