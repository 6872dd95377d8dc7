/*
 * Splits a drive root into the text before a disk number, the text after it, and the number's
 * width and padding, then builds paths from those parts. The parser walks the value once, filling
 * `before` until read_conversion accepts a conversion and `after` from there on. Numbers are
 * formatted by hand, so the value never serves as a printf format.
 */
#include "dos/host/disk_pattern.h"

#include <array>

namespace dos {

namespace {

constexpr int widest = 99;  // two digits of width: more names no floppy set

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool ends_in_image_extension(std::string_view path) {
  static constexpr std::array<std::string_view, 5> extensions = {".img", ".ima", ".dsk", ".vfd",
                                                                 ".flp"};
  for (const std::string_view extension : extensions) {
    // Also keeps the subtraction below from wrapping round for a path shorter than the extension.
    if (path.size() < extension.size())
      continue;
    const std::string_view end = path.substr(path.size() - extension.size());
    bool same = true;
    for (std::size_t i = 0; i < end.size(); ++i)
      same = same && lower(end[i]) == extension[i];
    if (same)
      return true;
  }
  return false;
}

/// Reads the conversion after a `%` at `text[at]`: its width and zero flag; the index after
/// its `d`, or nothing when it is no `%d`, `%Nd` or `%0Nd`.
std::optional<std::size_t> read_conversion(std::string_view text, std::size_t at,
                                           DiskPattern& pattern) {
  if (at < text.size() && text[at] == '0') {
    pattern.zero_padded = true;
    ++at;
  }
  int width = 0;
  std::size_t digits = 0;
  for (; at < text.size() && is_digit(text[at]); ++at, ++digits) {
    // The first zero was taken as the flag, so a second one is refused: `%003d` gives nothing.
    if (digits == 0 && text[at] == '0')
      return std::nullopt;
    width = width * 10 + (text[at] - '0');
    // Tested after each digit, so a long run of digits cannot overflow the int: `%100d` stops at
    // its third digit.
    if (width > widest)
      return std::nullopt;
  }
  if (pattern.zero_padded && digits == 0)
    return std::nullopt;  // a zero flag with no width pads nothing: a mistyped width
  if (at >= text.size() || text[at] != 'd')
    return std::nullopt;
  pattern.width = width;
  return at + 1;
}

}  // namespace

std::string DiskPattern::disk_path(int disk) const {
  std::string number = std::to_string(disk);
  // The width is a minimum and cuts nothing: with `%02d`, disk 7 gives "07" and disk 123 gives
  // "123".
  if (number.size() < static_cast<std::size_t>(width))
    number.insert(0, static_cast<std::size_t>(width) - number.size(), zero_padded ? '0' : ' ');
  return before + number + after;
}

std::string DiskPattern::normalised() const {
  const auto escaped = [](std::string_view text) {
    std::string spelt;
    for (const char c : text)
      spelt += c == '%' ? std::string("%%") : std::string(1, c);
    return spelt;
  };
  std::string conversion = "%";
  // A number has at least one digit, so width 1 pads nothing and `%01d` is spelt `%d`.
  if (zero_padded && width > 1)
    conversion += '0';
  if (width > 1)
    conversion += std::to_string(width);
  return escaped(before) + conversion + "d" + escaped(after);
}

bool looks_like_pattern(std::string_view value) {
  return value.find('%') != std::string_view::npos;
}

std::optional<DiskPattern> parse_disk_pattern(std::string_view value) {
  DiskPattern pattern;
  bool converted = false;
  std::string* part = &pattern.before;
  for (std::size_t i = 0; i < value.size();) {
    if (value[i] != '%') {
      *part += value[i++];
      continue;
    }
    if (i + 1 < value.size() && value[i + 1] == '%') {
      *part += '%';
      i += 2;
      continue;
    }
    // A second conversion is refused without being read, so it cannot overwrite the width and flag
    // of the first.
    const std::optional<std::size_t> next =
        converted ? std::nullopt : read_conversion(value, i + 1, pattern);
    if (!next)
      return std::nullopt;
    converted = true;
    part = &pattern.after;
    i = *next;
  }
  if (!converted)
    return std::nullopt;
  // Only the text after the number counts: `disk%d.img` names images, while `a.img/%d` leaves
  // `after` empty and names folders.
  pattern.names_images = ends_in_image_extension(pattern.after);
  return pattern;
}

}  // namespace dos
