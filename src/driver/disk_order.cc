#include "driver/disk_order.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

/// The smallest disk over ranges of table positions, so that the next record below a given disk
/// is found without looking at every record in between.
class DiskMinima {
 public:
  explicit DiskMinima(const FileTable& table) : leaves_(1) {
    while (leaves_ < table.size())
      leaves_ *= 2;
    minima_.assign(2 * leaves_, std::numeric_limits<std::int16_t>::max());
    for (std::size_t i = 0; i < table.size(); ++i)
      minima_[leaves_ + i] = table[i].disk;
    for (std::size_t node = leaves_ - 1; node > 0; --node)
      refresh(node);
  }

  void set(std::size_t position, std::int16_t disk) {
    std::size_t node = leaves_ + position;
    minima_[node] = disk;
    for (node /= 2; node > 0; node /= 2)
      refresh(node);
  }

  /// The first position at or after `from` whose disk is below `disk`, or `none`.
  std::size_t first_below(std::size_t from, std::int16_t disk) const {
    return first_below(1, 0, leaves_, from, disk);
  }

 private:
  void refresh(std::size_t node) {
    minima_[node] = std::min(minima_[2 * node], minima_[2 * node + 1]);
  }

  std::size_t first_below(std::size_t node, std::size_t low, std::size_t high, std::size_t from,
                          std::int16_t disk) const {
    if (high <= from || minima_[node] >= disk)
      return none;
    if (high - low == 1)
      return low;
    const std::size_t middle = low + (high - low) / 2;
    const std::size_t left = first_below(2 * node, low, middle, from, disk);
    if (left != none)
      return left;
    return first_below(2 * node + 1, middle, high, from, disk);
  }

  std::size_t leaves_;
  std::vector<std::int16_t> minima_;
};

}  // namespace

void sort_by_disk(FileTable& table) {
  // The exchange sort keeps at position i a champion that is swapped out, to the position of
  // each later record with a smaller disk, for that record. Only those exchanges change the
  // table, so jumping straight from one of them to the next gives the very same order.
  DiskMinima minima(table);
  for (std::size_t i = 0; i + 1 < table.size(); ++i) {
    std::size_t j = minima.first_below(i + 1, table[i].disk);
    while (j != none) {
      std::swap(table[i], table[j]);
      minima.set(j, table[j].disk);
      minima.set(i, table[i].disk);
      j = minima.first_below(j + 1, table[i].disk);
    }
  }
}
