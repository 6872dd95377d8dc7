/*
 * Checks how a pattern holding one decimal conversion becomes disk paths, and how it is spelled
 * back in a single normal form. The first test takes accepted patterns through parsing, two disk
 * numbers and the normal spelling. The second lists values for which parsing must give nothing.
 */
#include "dos/host/disk_pattern.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(DiskPatternTest, NamesEachDiskAsPrintfWouldAndSpellsThePatternOneWay) {
  struct Case {
    std::string value;
    std::string disk_7;
    std::string disk_123;
    std::string normalised;
    bool images;
  };
  // A width only sets a minimum: %3d puts two spaces before 7 but leaves 123 alone. A width of 1
  // pads nothing, so %1d and %01d are both spelled %d.
  const Case cases[] = {
      {"disks/%d", "disks/7", "disks/123", "disks/%d", false},
      {"disks/%1d", "disks/7", "disks/123", "disks/%d", false},
      {"disks/%01d", "disks/7", "disks/123", "disks/%d", false},
      {"disks/%3d", "disks/  7", "disks/123", "disks/%3d", false},
      {"disks/%03d", "disks/007", "disks/123", "disks/%03d", false},
      {"100%%/%d/", "100%/7/", "100%/123/", "100%%/%d/", false},
      {"img/disk%02d.img", "img/disk07.img", "img/disk123.img", "img/disk%02d.img", true},
      {"img/%d.IMA", "img/7.IMA", "img/123.IMA", "img/%d.IMA", true},
      {"img/%d.img/", "img/7.img/", "img/123.img/", "img/%d.img/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::optional<dos::DiskPattern> pattern = dos::parse_disk_pattern(c.value);
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->disk_path(7), c.disk_7);
    EXPECT_EQ(pattern->disk_path(123), c.disk_123);
    EXPECT_EQ(pattern->normalised(), c.normalised);
    EXPECT_EQ(pattern->names_images, c.images);
  }
}

TEST(DiskPatternTest, AnythingButOneDecimalNumberIsNoPattern) {
  // A zero flag needs a width after it, and %100d is refused where %3d is taken.
  for (const std::string value :
       {"disks", "disks/%", "disks/%%", "disks/%s", "disks/%d%d", "disks/%-3d", "disks/% d",
        "disks/%.3d", "disks/%ld", "disks/%0d", "disks/%00d", "disks/%100d", "disks/%3", "%x",
        "%%%", "disks/%*d"}) {
    SCOPED_TRACE(value);
    EXPECT_FALSE(dos::parse_disk_pattern(value));
  }
}

}  // namespace
