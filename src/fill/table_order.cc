// The duplicate pass and the size order over the file table.

#include "fill/table_order.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory_resource>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

/// The name as the blank-padded comparison sees it: trailing blanks never tell two names apart.
std::string_view comparable_name(const FileRecord& record) {
  return without_trailing_blanks(significant_name(record));
}

/// Counts the positions marked so far below a given position.
class PositionCounter {
 public:
  explicit PositionCounter(std::size_t size) : tree_(size + 1, 0) {}

  void mark(std::size_t position) {
    for (std::size_t i = position + 1; i < tree_.size(); i += i & (~i + 1))
      ++tree_[i];
  }

  std::size_t marked_below(std::size_t position) const {
    std::size_t count = 0;
    for (std::size_t i = position; i > 0; i -= i & (~i + 1))
      count += tree_[i];
    return count;
  }

 private:
  std::vector<std::size_t> tree_;
};

/// Moves the first `steps` records to the back, one at a time, as the passes do.
void rotate_front_to_back(std::deque<std::size_t>& ties, std::size_t steps) {
  if (ties.empty())
    return;
  // Moving only the shorter side keeps a long run of ties cheap to turn by a few.
  const std::size_t shift = steps % ties.size();
  if (shift <= ties.size() / 2) {
    for (std::size_t i = 0; i < shift; ++i) {
      ties.push_back(ties.front());
      ties.pop_front();
    }
  } else {
    for (std::size_t i = shift; i < ties.size(); ++i) {
      ties.push_front(ties.back());
      ties.pop_back();
    }
  }
}

/// The positions of one size, in the order the exchange sort leaves them. `positions` are in
/// table order; `larger` counts the larger records below each position.
std::deque<std::size_t> order_of_ties(const std::vector<std::size_t>& positions,
                                      const PositionCounter& larger, std::size_t larger_total) {
  // The largest records keep the order they were found in.
  if (larger_total == 0)
    return {positions.begin(), positions.end()};
  std::deque<std::size_t> ties;
  std::size_t larger_met = 0;
  for (const std::size_t position : positions) {
    const std::size_t larger_here = larger.marked_below(position);
    rotate_front_to_back(ties, larger_here - larger_met);
    larger_met = larger_here;
    ties.push_back(position);
  }
  rotate_front_to_back(ties, larger_total - larger_met);
  return ties;
}

// The exchange sort's pass i carries the first largest record of positions i.. to position i and
// hands each record it displaced (the running maxima met on the way) on to the place of the next
// one. A record of size s moves only in a pass where it is the first record of size s or more
// among the rest, and then lands on the place of the next larger record. Seen through the
// records of size s or more alone, every pass is a pass of the same sort over just those records,
// so the smaller records never change how the ties of s end up. Among those records, the first
// of the rest is a tie or a larger record; either way one larger record leaves the rest per
// pass, and a tie in front jumps behind the ties up to that larger record. Read in table order,
// that is: a tie joins the back of the ties met so far, and each larger record turns them by one,
// the first going last. Sizes are taken from the largest down, so the larger records are known.
std::vector<std::size_t> exchange_sort_order(const FileTable& table) {
  std::vector<std::size_t> by_size(table.size());
  for (std::size_t i = 0; i < by_size.size(); ++i)
    by_size[i] = i;
  std::stable_sort(by_size.begin(), by_size.end(), [&table](std::size_t a, std::size_t b) {
    return table[a].size > table[b].size;
  });

  std::vector<std::size_t> order;
  order.reserve(table.size());
  PositionCounter larger(table.size());
  std::size_t larger_total = 0;
  std::vector<std::size_t> positions;
  for (std::size_t first = 0; first < by_size.size();) {
    const std::int32_t size = table[by_size[first]].size;
    positions.clear();
    std::size_t end = first;
    for (; end < by_size.size() && table[by_size[end]].size == size; ++end)
      positions.push_back(by_size[end]);
    const std::deque<std::size_t> ties = order_of_ties(positions, larger, larger_total);
    order.insert(order.end(), ties.begin(), ties.end());
    // Only smaller records, those still to come, ask how many larger ones lie before them.
    if (end < by_size.size()) {
      for (const std::size_t position : positions)
        larger.mark(position);
    }
    larger_total += positions.size();
    first = end;
  }
  return order;
}

}  // namespace

void drop_duplicates(FileTable& table) {
  // One block for the names seen, not one allocation a name: they are all let go together.
  std::pmr::monotonic_buffer_resource names_seen;
  std::pmr::unordered_set<std::string_view> kept(&names_seen);
  kept.reserve(table.size());
  for (FileRecord& record : table) {
    // A dropped entry neither drops a later record nor is dropped again.
    if (record.size == 0)
      continue;
    if (!kept.insert(comparable_name(record)).second)
      record.size = 0;
  }
}

void sort_by_size(FileTable& table) {
  const std::vector<std::size_t> order = exchange_sort_order(table);
  FileTable sorted;
  sorted.reserve(table.size());
  for (const std::size_t position : order)
    sorted.push_back(table[position]);
  table = std::move(sorted);
}

std::size_t move_to_its_place(FileTable& table, std::size_t position) {
  const auto moved = table.begin() + static_cast<std::ptrdiff_t>(position);
  const std::int32_t size = moved->size;
  // The others keep their order; only the moved record passes over them.
  const auto before = std::partition_point(
      table.begin(), moved, [size](const FileRecord& record) { return record.size >= size; });
  if (before != moved) {
    std::rotate(before, moved, moved + 1);
    return static_cast<std::size_t>(before - table.begin());
  }
  const auto after = std::partition_point(
      moved + 1, table.end(), [size](const FileRecord& record) { return record.size > size; });
  std::rotate(moved, moved + 1, after);
  return static_cast<std::size_t>(after - table.begin()) - 1;
}
