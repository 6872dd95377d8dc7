/*
 * Converts names between what callers write (UTF-8) and what FAT directories store: blank-padded
 * 8.3 names, with bits for lower case, and long names in UTF-16. A name that fits 8.3 with each
 * part in one case is stored by short_entry_name alone; for others, storable_name tells whether
 * FAT can hold the name and short_alias finds a free 8.3 name to stand beside it. Case is changed
 * for ASCII letters only, whatever the locale, so other characters pass through or are compared
 * byte for byte.
 */
#include "dos/host/fat_names.h"

#include <algorithm>

namespace dos {

namespace {

// Counted in UTF-16 units, not bytes: a character above U+FFFF takes two.
constexpr std::size_t most_long_name_units = 255;

bool is_upper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}
char upper(char c) {
  return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}
char lower(char c) {
  return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// Characters a short name may hold (letters in either case; the entry stores them upper).
bool short_name_character(char c) {
  return is_upper(c) || is_lower(c) || (c >= '0' && c <= '9') ||
         std::string_view("$%'-_@~`!(){}^#&").find(c) != std::string_view::npos;
}

// Characters no name on FAT may hold.
bool forbidden_character(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
         std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
}

// Whether the letters of `part` are all of one case; `lower_case` tells which.
bool one_case(std::string_view part, bool& lower_case) {
  // A part without letters, such as "123", counts as one case and is reported as not lower.
  bool has_upper = std::any_of(part.begin(), part.end(), is_upper);
  bool has_lower = std::any_of(part.begin(), part.end(), is_lower);
  lower_case = has_lower;
  return !(has_upper && has_lower);
}

// Both parts are views into the name that was split, which must outlive them. The flag tells "A."
// from "A", whose extensions are equally empty.
struct Parts {
  std::string_view base;
  std::string_view extension;
  bool dotted;
};

Parts split_at_last_dot(std::string_view name) {
  std::size_t dot = name.rfind('.');
  // A dot in first place does not split: ".profile" is all base, while "a.b.c" splits into "a.b"
  // and "c".
  if (dot == std::string_view::npos || dot == 0) {
    return {name, {}, false};
  }
  return {name.substr(0, dot), name.substr(dot + 1), true};
}

// Does no bounds check: callers must cut the part to its field first, or a long base would run
// into the extension.
void put_part(ShortName& stored, std::size_t at, std::string_view part) {
  for (std::size_t i = 0; i < part.size(); ++i) {
    stored[at + i] = upper(part[i]);
  }
}

// The upper-case 8.3 form of `name` with every character a short name cannot hold made '_'
// and blanks and inner dots dropped; `lossy` tells whether anything but case was changed.
struct Squeezed {
  std::string base;
  std::string extension;
  bool lossy;
};

// "Read me.text" becomes README and TEX, lossy because a blank was dropped and the extension cut.
// The base keeps its full length here; short_alias cuts it to make room for the number.
Squeezed squeeze(std::string_view name) {
  Parts parts = split_at_last_dot(name);
  Squeezed squeezed{{}, {}, false};
  auto squeeze_part = [&squeezed](std::string_view part, std::string& into) {
    for (std::size_t i = 0; i < part.size(); ++i) {
      char c = part[i];
      if (c == ' ' || c == '.') {
        squeezed.lossy = true;
        continue;
      }
      if (static_cast<unsigned char>(c) >= 0x80) {
        // One '_' for the whole UTF-8 sequence.
        while (i + 1 < part.size() && (static_cast<unsigned char>(part[i + 1]) & 0xC0) == 0x80) {
          ++i;
        }
      }
      squeezed.lossy |= !short_name_character(c);
      into += short_name_character(c) ? upper(c) : '_';
    }
  };
  squeeze_part(parts.base, squeezed.base);
  squeeze_part(parts.extension, squeezed.extension);
  if (squeezed.base.size() > 8 || squeezed.extension.size() > 3 || squeezed.base.empty()) {
    squeezed.lossy = true;
  }
  squeezed.extension.resize(std::min<std::size_t>(squeezed.extension.size(), 3));
  return squeezed;
}

// The result is 11 characters with no dot: base in the first 8, extension in the last 3, each
// padded with blanks.
ShortName stored_form(std::string_view base, std::string_view extension) {
  ShortName stored;
  stored.fill(' ');
  put_part(stored, 0, base.substr(0, 8));
  put_part(stored, 8, extension.substr(0, 3));
  return stored;
}

}  // namespace

std::optional<ShortEntryName> short_entry_name(std::string_view name) {
  if (name == "." || name == "..") {
    return std::nullopt;
  }
  Parts parts = split_at_last_dot(name);
  // A name ending in a dot is refused, since the stored form has no place for the dot and would
  // show "A." as "A".
  if (parts.base.empty() || parts.base.size() > 8 || parts.extension.size() > 3 ||
      (parts.dotted && parts.extension.empty())) {
    return std::nullopt;
  }
  if (!std::all_of(parts.base.begin(), parts.base.end(), short_name_character) ||
      !std::all_of(parts.extension.begin(), parts.extension.end(), short_name_character)) {
    return std::nullopt;
  }
  bool base_lower = false;
  bool extension_lower = false;
  // There is one case bit for each part, so "readme.TXT" fits with the base bit set, but
  // "Readme.txt" does not and needs a long name.
  if (!one_case(parts.base, base_lower) || !one_case(parts.extension, extension_lower)) {
    return std::nullopt;
  }
  std::uint8_t bits = static_cast<std::uint8_t>((base_lower ? lower_case_base : 0) |
                                                (extension_lower ? lower_case_extension : 0));
  return ShortEntryName{stored_form(parts.base, parts.extension), bits};
}

bool storable_name(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.back() == ' ' || name.back() == '.') {
    return false;
  }
  if (std::any_of(name.begin(), name.end(), forbidden_character)) {
    return false;
  }
  // This also refuses malformed UTF-8, for which no UTF-16 form exists.
  std::optional<std::u16string> units = utf16_of(name);
  return units && units->size() <= most_long_name_units;
}

// Asks `taken` about one candidate after another and returns the first free one. The plain form is
// tried only when nothing but case was lost; otherwise numbering starts at once, so "Read me.text"
// gives README~1.TEX even if README.TEX is free. Nothing is returned when every number is taken.
std::optional<ShortName> short_alias(std::string_view name,
                                     const std::function<bool(const ShortName&)>& taken) {
  Squeezed squeezed = squeeze(name);
  // A base made only of blanks and dots squeezes to nothing, as in " .txt", which becomes _~1.TXT.
  if (squeezed.base.empty()) {
    squeezed.base.push_back('_');
  }
  if (!squeezed.lossy) {
    ShortName plain = stored_form(squeezed.base, squeezed.extension);
    if (!taken(plain)) {
      return plain;
    }
  }
  for (int number = 1; number <= 999999; ++number) {
    const std::string digits = std::to_string(number);
    // Base, '~' and digits must fit in 8 characters, so the base shrinks as the number grows:
    // README~9 is followed by READM~10. The upper limit of six digits leaves one character of
    // base.
    std::string base = squeezed.base.substr(0, 7 - digits.size());
    base.push_back('~');
    base.append(digits);
    ShortName alias = stored_form(base, squeezed.extension);
    if (!taken(alias)) {
      return alias;
    }
  }
  return std::nullopt;
}

// Only the padding at the end of each part is cut; blanks inside a part stay. The dot is not
// stored, so it is added back only when there is an extension.
std::string shown_short_name(const ShortName& stored, std::uint8_t case_bits) {
  std::string shown;
  std::size_t base_end = 8;
  while (base_end > 0 && stored[base_end - 1] == ' ') {
    --base_end;
  }
  std::size_t extension_end = 11;
  while (extension_end > 8 && stored[extension_end - 1] == ' ') {
    --extension_end;
  }
  for (std::size_t i = 0; i < base_end; ++i) {
    shown += (case_bits & lower_case_base) != 0 ? lower(stored[i]) : stored[i];
  }
  if (extension_end > 8) {
    shown += '.';
  }
  for (std::size_t i = 8; i < extension_end; ++i) {
    shown += (case_bits & lower_case_extension) != 0 ? lower(stored[i]) : stored[i];
  }
  // A first byte 05h stands for E5h, which would mark the entry deleted.
  if (!shown.empty() && shown[0] == '\x05') {
    shown[0] = '\xE5';
  }
  return shown;
}

// Rotates the sum right by one bit and adds the next byte, modulo 256. Long-name entries carry
// this value to tie them to their short entry, so it must be taken over all 11 stored bytes,
// padding included, once the alias is final.
std::uint8_t long_name_checksum(const ShortName& stored) {
  std::uint8_t sum = 0;
  for (char c : stored) {
    sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + static_cast<std::uint8_t>(c));
  }
  return sum;
}

// Strict: any malformed sequence refuses the whole name instead of being replaced, so utf8_of
// gives back exactly the bytes of a name accepted here.
std::optional<std::u16string> utf16_of(std::string_view name) {
  std::u16string units;
  for (std::size_t i = 0; i < name.size();) {
    unsigned char lead = static_cast<unsigned char>(name[i]);
    // 80h to BFh only continue a sequence, and C0h and C1h could only begin an overlong one, so
    // none of them may lead.
    int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > name.size()) {
      return std::nullopt;
    }
    // The shift leaves the lead byte's payload: mask 1Fh for two bytes, 0Fh for three, 07h for
    // four.
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(name[i + k]);
      if ((next & 0xC0) != 0x80) {
        return std::nullopt;
      }
      point = point << 6 | (next & 0x3F);
    }
    bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    // Surrogate values are refused because in UTF-16 they would read as halves of a pair.
    if (overlong || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return std::nullopt;
    }
    if (point >= 0x10000) {
      // For U+1F600 the remainder is F600h: its upper ten bits give D83Dh, its lower ten DE00h.
      point -= 0x10000;
      units += static_cast<char16_t>(0xD800 + (point >> 10));
      units += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
    } else {
      units += static_cast<char16_t>(point);
    }
    i += length;
  }
  return units;
}

// Never fails, unlike utf16_of: a surrogate without its partner, as a damaged directory may hold,
// is shown as U+FFFD.
std::string utf8_of(std::u16string_view units) {
  std::string name;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t point = units[i];
    if (point >= 0xD800 && point <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      point = 0x10000 + ((point - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      // The second half of the pair has been used and must not be read again as a lone surrogate.
      ++i;
    } else if (point >= 0xD800 && point <= 0xDFFF) {
      point = 0xFFFD;
    }
    if (point < 0x80) {
      name += static_cast<char>(point);
    } else if (point < 0x800) {
      name += static_cast<char>(0xC0 | point >> 6);
      name += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      name += static_cast<char>(0xE0 | point >> 12);
      name += static_cast<char>(0x80 | (point >> 6 & 0x3F));
      name += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      name += static_cast<char>(0xF0 | point >> 18);
      name += static_cast<char>(0x80 | (point >> 12 & 0x3F));
      name += static_cast<char>(0x80 | (point >> 6 & 0x3F));
      name += static_cast<char>(0x80 | (point & 0x3F));
    }
  }
  return name;
}

bool same_name(std::string_view a, std::string_view b) {
  // The sizes are compared first, as std::equal takes the length from `a` and would read past a
  // shorter `b`.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace dos
