/*
 * Lays an empty FAT12 volume on a floppy image, from a table of the standard formats. The system
 * area (boot sector, both FATs, root directory) is built in memory and written in one go from
 * offset 0, after checks that the store is writable and large enough. The table, the name lookup
 * and the enum depend on one another: a format's enum value is its index in the table.
 */
#include "dos/host/fat_format.h"

#include <array>
#include <chrono>
#include <random>
#include <span>
#include <vector>

#include "dos/host/little_endian.h"

namespace dos {

namespace {

struct FloppyLayout {
  std::string_view name;
  std::uint32_t total_sectors;
  std::uint8_t sectors_per_cluster;
  std::uint16_t root_entries;
  std::uint8_t media;
  std::uint16_t sectors_per_fat;
  std::uint16_t sectors_per_track;
};

// As mkfs.fat lays out each format: one reserved sector, two FATs, 512-byte sectors, two heads.
constexpr std::array<FloppyLayout, 5> layouts = {{
    {"fd360", 720, 2, 112, 0xFD, 2, 9},
    {"fd720", 1440, 2, 112, 0xF9, 3, 9},
    {"fd1200", 2400, 1, 224, 0xF9, 7, 15},
    {"fd1440", 2880, 1, 224, 0xF0, 9, 18},
    {"fd2880", 5760, 2, 224, 0xF0, 9, 36},
}};

constexpr std::uint32_t sector_bytes = 512;
constexpr std::uint32_t fat_copies = 2;

// The rows must stand in the order of the FloppyFormat enumerators, or a format gets another's
// layout.
const FloppyLayout& layout_of(FloppyFormat format) {
  return layouts[static_cast<std::size_t>(format)];
}

// Fills the fields at the offsets where read_geometry looks for them; bytes not set here stay
// zero, among them the 32-bit sector count, as these totals fit in 16 bits.
std::vector<std::uint8_t> boot_sector(const FloppyLayout& layout, std::uint32_t serial) {
  std::vector<std::uint8_t> boot(sector_bytes, 0);
  std::span<std::uint8_t> bytes(boot);
  // A jump over the parameter block to code that hands the boot to the next device (INT 18h)
  // and halts if that returns.
  constexpr std::array<std::uint8_t, 3> jump = {0xEB, 0x3C, 0x90};
  std::copy(jump.begin(), jump.end(), boot.begin());
  constexpr std::string_view maker = "mkfs.fat";
  std::copy(maker.begin(), maker.end(), boot.begin() + 3);
  put16(bytes, 11, sector_bytes);
  boot[13] = layout.sectors_per_cluster;
  put16(bytes, 14, 1);
  boot[16] = fat_copies;
  put16(bytes, 17, layout.root_entries);
  put16(bytes, 19, layout.total_sectors);
  boot[21] = layout.media;
  put16(bytes, 22, layout.sectors_per_fat);
  put16(bytes, 24, layout.sectors_per_track);
  put16(bytes, 26, 2);
  // Announces that the serial number, label and filesystem type follow; without this byte
  // read_geometry takes no serial.
  boot[38] = 0x29;
  put32(bytes, 39, serial);
  constexpr std::string_view label = "NO NAME    FAT12   ";
  std::copy(label.begin(), label.end(), boot.begin() + 43);
  // The code stands at 62 because the jump lands there: 2 bytes of instruction plus 3Ch (60). Its
  // last two bytes jump back to the halt.
  constexpr std::array<std::uint8_t, 5> code = {0xCD, 0x18, 0xF4, 0xEB, 0xFD};
  std::copy(code.begin(), code.end(), boot.begin() + 62);
  boot[510] = 0x55;
  boot[511] = 0xAA;
  return boot;
}

}  // namespace

std::optional<FloppyFormat> floppy_format_named(std::string_view name) {
  for (std::size_t k = 0; k < layouts.size(); ++k) {
    if (layouts[k].name == name) {
      return static_cast<FloppyFormat>(k);
    }
  }
  return std::nullopt;
}

std::uint64_t floppy_bytes(FloppyFormat format) {
  // For fd1440 this is 2880 × 512 = 1,474,560 bytes.
  return std::uint64_t{layout_of(format).total_sectors} * sector_bytes;
}

FatError format_floppy(ByteStore& store, FloppyFormat format, std::uint32_t serial) {
  const FloppyLayout& layout = layout_of(format);
  if (!store.writable()) {
    return FatError::read_only;
  }
  // A larger store is accepted; the volume then covers only its start.
  if (store.size() < floppy_bytes(format)) {
    return FatError::truncated;
  }
  // The boot sector, both FATs and the root directory; the data area is left as it is.
  std::uint32_t system_sectors =
      1 + fat_copies * layout.sectors_per_fat + layout.root_entries * 32 / sector_bytes;
  // For fd1440 the area is 1 + 2 × 9 + 14 = 33 sectors. The zeros mark every cluster free and
  // every root entry unused.
  std::vector<std::uint8_t> area(std::size_t{system_sectors} * sector_bytes, 0);
  std::vector<std::uint8_t> boot = boot_sector(layout, serial);
  std::copy(boot.begin(), boot.end(), area.begin());
  for (std::uint32_t copy = 0; copy < fat_copies; ++copy) {
    std::size_t at = std::size_t{1 + copy * layout.sectors_per_fat} * sector_bytes;
    // FAT12 packs two 12-bit entries into three bytes: with media F0h these are FF0h and FFFh, the
    // reserved entries 0 and 1.
    area[at] = layout.media;
    area[at + 1] = 0xFF;
    area[at + 2] = 0xFF;
  }
  return store.write(0, area) ? FatError::ok : FatError::write_failed;
}

// The clock is mixed in because the standard lets random_device be a deterministic generator,
// which would repeat its numbers from run to run.
std::uint32_t fresh_volume_serial() {
  std::random_device device;
  auto now = std::chrono::system_clock::now().time_since_epoch().count();
  return device() ^ static_cast<std::uint32_t>(now) ^ static_cast<std::uint32_t>(now >> 32);
}

}  // namespace dos
