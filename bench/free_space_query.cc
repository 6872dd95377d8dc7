// Measures the free-space query on a simulated drive holding many files: the first query after
// a key wait (which measures the medium) and the steady cost of every query after it.
//
//   free_space_query DIR COUNT...   for each COUNT, a drive of COUNT files under DIR

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "dos/disk/free_space.h"
#include "dos/disk/key_wait.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int drive_q = 'Q' - 'A' + 1;
constexpr int queries = 200000;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

/// A drive root holding `count` small files, a tenth of them in subdirectories.
bool make_drive(const std::string& root, int count) {
  if (mkdir(root.c_str(), 0755) != 0)
    return false;
  for (int i = 0; i < count; ++i) {
    std::string directory = root;
    if (i % 10 == 0) {
      directory += "/D" + std::to_string(i / 1000);
      mkdir(directory.c_str(), 0755);
    }
    const std::string path = directory + "/F" + std::to_string(i) + ".DAT";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
      return false;
    std::fputs("some bytes of a file", file);
    std::fclose(file);
  }
  return true;
}

/// Takes every count, so no query can be left out.
volatile std::uint64_t sink = 0;

void measure(const std::string& root, int count) {
  setenv("DSPAN_DRIVE_Q", root.c_str(), 1);
  setenv("DSPAN_DRIVE_Q_SIZE", "1G", 1);
  dos::after_key_wait();

  Clock::time_point start = Clock::now();
  sink = sink + dos::disk_free_space(drive_q).available_clusters;
  const double first = seconds_since(start);

  start = Clock::now();
  for (int i = 0; i < queries; ++i)
    sink = sink + dos::disk_free_space(drive_q).available_clusters;
  const double each = seconds_since(start) / queries;

  std::printf("files %d first_query_us %.3f per_query_us %.4f\n", count, first * 1e6, each * 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: free_space_query DIR COUNT...\n");
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const int count = std::atoi(argv[i]);
    const std::string root = std::string(argv[1]) + "/drive" + std::to_string(count);
    if (!make_drive(root, count)) {
      std::perror(root.c_str());
      return 1;
    }
    measure(root, count);
  }
  return 0;
}
