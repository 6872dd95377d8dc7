/*
 * Checks that files noted for a disk come back in name order with one entry per name, the latest
 * note winning, and that a disk with nothing noted cannot be found.
 */
#include "disks/set_disks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Listing = std::vector<std::pair<std::string, std::int32_t>>;

// The disk must have had a file noted: find gives null for one that has not, and its result is
// used here directly.
Listing listing_of(const SetDisks& known, int disk) {
  Listing listing;
  for (const auto& [name, file] : known.find(disk)->files)
    listing.emplace_back(name, file.size);
  return listing;
}

TEST(SetDisks, NotedFilesAreKeptByNameAndACopyOverOneReplacesIt) {
  const struct {
    Listing noted;
    Listing known;
  } cases[] = {
      {{{"A.DAT", 1}, {"B.DAT", 2}, {"C.DAT", 3}}, {{"A.DAT", 1}, {"B.DAT", 2}, {"C.DAT", 3}}},
      {{{"C.DAT", 3}, {"A.DAT", 1}, {"B.DAT", 2}}, {{"A.DAT", 1}, {"B.DAT", 2}, {"C.DAT", 3}}},
      {{{"A.DAT", 1}, {"B.DAT", 2}, {"B.DAT", 5}}, {{"A.DAT", 1}, {"B.DAT", 5}}},
      {{{"A.DAT", 1}, {"B.DAT", 2}, {"A.DAT", 7}}, {{"A.DAT", 7}, {"B.DAT", 2}}},
  };
  for (const auto& c : cases) {
    SetDisks known;
    for (const auto& [name, size] : c.noted)
      known.note_file(2, name, {size, 0, 0});
    EXPECT_EQ(listing_of(known, 2), c.known);
    EXPECT_EQ(known.find(1), nullptr);
  }
}

}  // namespace
