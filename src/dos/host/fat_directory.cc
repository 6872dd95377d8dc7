/*
 * Converts between the raw 32-byte slots of a FAT directory and named entries, working on bytes in
 * memory. Reading runs forward through the slots and gathers long-name parts until the short entry
 * after them settles whether they belong to it. Writing lays out the same order, parts before the
 * short entry, each part carrying the checksum that reading compares. No state is kept between
 * calls.
 */
#include "dos/host/fat_directory.h"

#include <algorithm>

#include "dos/host/little_endian.h"

namespace dos {

namespace {

constexpr std::uint8_t unused_slot = 0x00;
constexpr std::uint8_t deleted_slot = 0xE5;
constexpr std::uint8_t last_long_part = 0x40;
constexpr std::size_t units_per_long_entry = 13;
// Where a long-name entry keeps its thirteen code units.
constexpr std::array<std::size_t, units_per_long_entry> long_unit_offsets = {
    1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

std::span<const std::uint8_t> slot_at(std::span<const std::uint8_t> slots, std::uint32_t index) {
  return slots.subspan(std::size_t{index} * slot_bytes, slot_bytes);
}

// The long name being gathered from the long-name entries before a short entry.
struct LongNameParts {
  std::u16string units;
  std::uint8_t checksum = 0;
  std::uint8_t next_order = 0;  // the order the next part must have; 0 when none is expected
  std::uint32_t first_slot = 0;
  bool complete = false;

  void reset() { *this = LongNameParts(); }

  // Parts are stored highest order first. The one flagged last opens a new name and fixes its
  // room, and each that follows must count down by one and repeat the checksum: 0x42 makes room
  // for 26 units and then expects order 1, which completes the name.
  void take(std::span<const std::uint8_t> slot, std::uint32_t index) {
    std::uint8_t order = slot[0] & 0x3F;
    bool last = (slot[0] & last_long_part) != 0;
    // Order 0 would make the offset below wrap round, and the limit of 20 keeps a name to 260
    // units.
    if (order == 0 || order > 20) {
      reset();
      return;
    }
    if (last) {
      reset();
      units.assign(std::size_t{order} * units_per_long_entry, u'\0');
      checksum = slot[13];
      first_slot = index;
    } else if (order != next_order || slot[13] != checksum) {
      reset();
      return;
    }
    std::size_t at = (std::size_t{order} - 1) * units_per_long_entry;
    for (std::size_t k = 0; k < units_per_long_entry; ++k) {
      units[at + k] = static_cast<char16_t>(get16(slot, long_unit_offsets[k]));
    }
    next_order = static_cast<std::uint8_t>(order - 1);
    complete = next_order == 0;
  }

  // The name, cut at its terminating 0; nothing for a part list that does not end well.
  std::u16string name() const {
    // A name that fills its last part, of 13 units for instance, has no 0; find then gives npos
    // and substr keeps every unit.
    std::size_t end = units.find(u'\0');
    return units.substr(0, end);
  }
};

bool is_dot_entry(const ShortName& name) {
  static constexpr ShortName dot = {'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  static constexpr ShortName dot_dot = {'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  return name == dot || name == dot_dot;
}

}  // namespace

ShortEntry decode_short_entry(std::span<const std::uint8_t> slot) {
  ShortEntry entry;
  std::copy_n(slot.begin(), 11, entry.name.begin());
  entry.attributes = slot[11];
  entry.case_bits = slot[12] & (lower_case_base | lower_case_extension);
  entry.time = get16(slot, 22);
  entry.date = get16(slot, 24);
  entry.first_cluster = get16(slot, 26);
  entry.size = get32(slot, 28);
  return entry;
}

void encode_short_entry(const ShortEntry& entry, std::span<std::uint8_t> slot) {
  // Clearing first leaves the bytes that have no field in ShortEntry at 0, whatever the slot held
  // before.
  std::fill(slot.begin(), slot.begin() + slot_bytes, 0);
  std::copy(entry.name.begin(), entry.name.end(), slot.begin());
  slot[11] = entry.attributes;
  slot[12] = entry.case_bits;
  put16(slot, 14, entry.time);
  put16(slot, 16, entry.date);
  put16(slot, 18, entry.date);
  put16(slot, 22, entry.time);
  put16(slot, 24, entry.date);
  put16(slot, 26, entry.first_cluster);
  put32(slot, 28, entry.size);
}

DirectoryListing read_listing(std::span<const std::uint8_t> slots) {
  DirectoryListing listing;
  LongNameParts long_name;
  std::uint32_t count = static_cast<std::uint32_t>(slots.size() / slot_bytes);
  for (std::uint32_t index = 0; index < count; ++index) {
    std::span<const std::uint8_t> slot = slot_at(slots, index);
    // An unused slot ends the directory, so anything after it is ignored.
    if (slot[0] == unused_slot) {
      break;
    }
    if (slot[0] == deleted_slot) {
      long_name.reset();
      continue;
    }
    // This must come before the volume label test, since 0x0F includes the 0x08 bit.
    if (slot[11] == fat_attribute::long_name) {
      long_name.take(slot, index);
      continue;
    }
    ShortEntry entry = decode_short_entry(slot);
    // A complete part list counts for nothing unless its checksum fits this short name; otherwise
    // the entry is shown by its short name and starts at its own slot.
    bool named = long_name.complete && long_name.checksum == long_name_checksum(entry.name);
    std::u16string long_units = named ? long_name.name() : std::u16string();
    std::uint32_t first_slot = named ? long_name.first_slot : index;
    // Let go before the skips below, so that these parts cannot attach to a later entry.
    long_name.reset();
    if ((entry.attributes & fat_attribute::volume_label) != 0) {
      continue;
    }
    listing.short_names.push_back(entry.name);
    if (is_dot_entry(entry.name)) {
      listing.has_dot_entries = true;
      continue;
    }
    FatEntry found;
    found.entry = entry;
    found.has_long_name = named && !long_units.empty();
    found.name =
        found.has_long_name ? utf8_of(long_units) : shown_short_name(entry.name, entry.case_bits);
    found.first_slot = found.has_long_name ? first_slot : index;
    found.short_slot = index;
    listing.entries.push_back(std::move(found));
  }
  return listing;
}

std::uint32_t find_free_slots(std::span<const std::uint8_t> slots, std::uint32_t count) {
  std::uint32_t total = static_cast<std::uint32_t>(slots.size() / slot_bytes);
  std::uint32_t run = 0;
  for (std::uint32_t index = 0; index < total; ++index) {
    std::uint8_t first = slot_at(slots, index)[0];
    // Deleted and unused slots count alike. With count 3 and slots 4 to 6 free, the run reaches 3
    // at index 6 and the result is 6 + 1 - 3 = 4.
    run = first == unused_slot || first == deleted_slot ? run + 1 : 0;
    if (run == count) {
      return index + 1 - count;
    }
  }
  return total;
}

std::vector<std::uint8_t> encode_named_entry(const ShortEntry& entry,
                                             std::u16string_view long_name) {
  std::uint32_t slot_count = slots_for(long_name.size());
  std::vector<std::uint8_t> bytes(std::size_t{slot_count} * slot_bytes, 0);
  std::uint8_t checksum = long_name_checksum(entry.name);
  std::uint32_t parts = slot_count - 1;
  for (std::uint32_t part = 0; part < parts; ++part) {
    // For 15 units there are two parts: the first slot has order 2, stored as 0x42, with units 13
    // and 14, a 0 and ten FFFFh; the second has order 1 with units 0 to 12.
    std::uint32_t order = parts - part;
    std::span<std::uint8_t> slot(bytes.data() + std::size_t{part} * slot_bytes, slot_bytes);
    slot[0] = static_cast<std::uint8_t>(order | (part == 0 ? last_long_part : 0));
    slot[11] = fat_attribute::long_name;
    slot[13] = checksum;
    for (std::size_t k = 0; k < units_per_long_entry; ++k) {
      std::size_t at = (std::size_t{order} - 1) * units_per_long_entry + k;
      // The name ends with one 0 unit; the rest of the last part is FFFFh.
      std::uint32_t unit = at < long_name.size()    ? long_name[at]
                           : at == long_name.size() ? 0
                                                    : 0xFFFF;
      put16(slot, long_unit_offsets[k], unit);
    }
  }
  encode_short_entry(entry,
                     std::span<std::uint8_t>(bytes).subspan(std::size_t{parts} * slot_bytes));
  return bytes;
}

}  // namespace dos
