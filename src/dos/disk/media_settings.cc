/*
 * Reads the size declared for a drive and turns it into a MediumFormat. parse_medium tries the
 * floppy names first, then parse_medium_size; simulated_medium applies it to one drive,
 * check_media_settings to all 26. simulated_medium gives nothing for malformed text just as for an
 * unset size, so check_media_settings has to run first for a typing error to be noticed.
 */
#include "dos/disk/media_settings.h"

#include <limits>
#include <string>

#include "dos/host/drive_settings.h"
#include "dos/program_end.h"

namespace dos {

namespace {

std::string size_variable(char letter) {
  return std::string("DSPAN_DRIVE_") + letter + "_SIZE";
}

}  // namespace

std::optional<std::uint64_t> parse_medium_size(std::string_view text) {
  // Without this test a bare "K" would pass as zero, since the loop below is content with no
  // digits.
  if (text.empty() || text.front() < '0' || text.front() > '9') {
    return std::nullopt;
  }
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
    // Tested before multiplying: value * 10 + digit fits exactly when value is at most (max -
    // digit) / 10, so the sum never wraps.
    if (value > (max - digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  std::uint64_t unit = 1;
  if (i < text.size()) {
    // Setting bit 0x20 folds ASCII capitals to small letters: 'K' (0x4B) becomes 'k' (0x6B).
    switch (text[i] | 0x20) {
      case 'k':
        unit = 1024;
        break;
      case 'm':
        unit = std::uint64_t{1024} * 1024;
        break;
      case 'g':
        unit = std::uint64_t{1024} * 1024 * 1024;
        break;
      default:
        return std::nullopt;
    }
    ++i;
  }
  // Text left after the unit, as in "360KB", is refused, and so is a product beyond 64 bits.
  if (i != text.size() || value > max / unit) {
    return std::nullopt;
  }
  return value * unit;
}

std::optional<MediumFormat> parse_medium(std::string_view text) {
  struct Floppy {
    std::string_view name;
    MediumFormat format;
  };
  // Free bytes, cluster and root entries of an empty floppy as mkfs.fat makes it and mdir and
  // minfo read it back.
  static constexpr Floppy floppies[] = {
      {"fd360", {362496, 1024, 112, true}},   {"fd720", {730112, 1024, 112, true}},
      {"fd1200", {1213952, 512, 224, true}},  {"fd1440", {1457664, 512, 224, true}},
      {"fd2880", {2931712, 1024, 224, true}},
  };
  for (const Floppy& floppy : floppies) {
    // Names match in small letters only; "FD360" falls through and fails as a size too, since it
    // starts with no digit.
    if (text == floppy.name) {
      return floppy.format;
    }
  }
  const std::optional<std::uint64_t> size = parse_medium_size(text);
  if (!size) {
    return std::nullopt;
  }
  // A plain size has nothing taken off for the filesystem's own tables: "720K" holds 737280 bytes,
  // while fd720 holds 730112.
  return MediumFormat{*size, 512, 0, false};
}

std::optional<MediumFormat> simulated_medium(char letter) {
  const DriveSettings* settings = drive_settings(letter);
  if (settings == nullptr || !settings->size) {
    return std::nullopt;
  }
  return parse_medium(*settings->size);
}

void check_media_settings() {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::optional<std::string>& value = drive_settings(letter)->size;
    if (!value || value->empty() || parse_medium(*value)) {
      continue;
    }
    const std::string variable = size_variable(letter);
    // Taken as no size, the drive would get the host's whole free space: a set planned for
    // small disks would be written as one large one.
    end_with_error_report(
        named_report(variable +
                     " is neither a medium size (digits with an optional K, M or G) nor a floppy"
                     " format (fd360, fd720, fd1200, fd1440, fd2880)"));
  }
}

}  // namespace dos
