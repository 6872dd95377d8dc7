// Makes the source files of a benchmark: equal sizes, every size from 1 byte up in a random
// order of names, or sizes spread evenly on a log scale as a real collection's are.
//
//   make_files DIR COUNT SIZE          COUNT files of SIZE bytes (a K or M suffix: 1024s)
//   make_files DIR COUNT distinct      COUNT files of the sizes 1..COUNT, shuffled over the names
//   make_files DIR COUNT log:MIN:MAX   COUNT files of sizes drawn log-uniformly from MIN to MAX

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

/// Bytes that no filesystem can shrink: a fixed pseudo-random stream, the same on every run.
std::vector<char> content_of_size(std::size_t size) {
  std::vector<char> bytes(size);
  std::mt19937_64 random(20260101);
  for (std::size_t i = 0; i < size; i += 8) {
    const std::uint64_t word = random();
    for (std::size_t k = 0; k < 8 && i + k < size; ++k)
      bytes[i + k] = static_cast<char>(word >> (8 * k));
  }
  return bytes;
}

/// An 8.3 name: F, seven digits, .DAT.
std::string name_of(std::size_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "F%07zu.DAT", number);
  return name;
}

bool write_file(const std::string& path, const char* data, std::size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return false;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = write(fd, data + done, size - done);
    if (written <= 0)
      break;
    done += static_cast<std::size_t>(written);
  }
  return close(fd) == 0 && done == size;
}

std::size_t parse_size(std::string_view text) {
  std::size_t unit = 1;
  if (!text.empty() && (text.back() == 'K' || text.back() == 'M')) {
    unit = text.back() == 'K' ? 1024 : 1024 * 1024;
    text.remove_suffix(1);
  }
  return std::strtoull(std::string(text).c_str(), nullptr, 10) * unit;
}

/// `count` sizes drawn log-uniformly from `spec`'s "MIN:MAX", the same on every run.
std::vector<std::size_t> log_uniform_sizes(std::size_t count, std::string_view spec) {
  const std::size_t colon = spec.find(':');
  const double low = static_cast<double>(parse_size(spec.substr(0, colon)));
  const double high = static_cast<double>(parse_size(spec.substr(colon + 1)));
  std::mt19937_64 random(5000);
  std::uniform_real_distribution<double> exponent(std::log(low), std::log(high));
  std::vector<std::size_t> sizes(count);
  for (std::size_t& size : sizes)
    size = static_cast<std::size_t>(std::exp(exponent(random)));
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_files DIR COUNT SIZE|distinct|log:MIN:MAX\n");
    return 2;
  }
  const std::string directory = argv[1];
  const std::size_t count = std::strtoull(argv[2], nullptr, 10);
  const std::string_view shape = argv[3];
  const bool distinct = shape == "distinct";
  if (count == 0) {
    std::fprintf(stderr, "make_files: no files to make\n");
    return 2;
  }

  std::vector<std::size_t> sizes(count, distinct ? 0 : parse_size(shape));
  if (shape.starts_with("log:")) {
    sizes = log_uniform_sizes(count, shape.substr(4));
  } else if (distinct) {
    std::iota(sizes.begin(), sizes.end(), std::size_t{1});
    std::shuffle(sizes.begin(), sizes.end(), std::mt19937_64(32767));
  }
  const std::vector<char> content = content_of_size(*std::max_element(sizes.begin(), sizes.end()));
  for (std::size_t i = 0; i < count; ++i) {
    const std::string path = directory + "/" + name_of(i + 1);
    if (!write_file(path, content.data(), sizes[i])) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
