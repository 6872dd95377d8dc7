#include "dos/screen/key_decoder.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace dos {

namespace {

constexpr unsigned char escape = 27;

// Scan codes of the PC keyboard.
constexpr int scan_f1 = 0x3B;
constexpr int scan_f11 = 0x85;
constexpr int scan_f12 = 0x86;
constexpr int scan_home = 0x47;
constexpr int scan_up = 0x48;
constexpr int scan_page_up = 0x49;
constexpr int scan_left = 0x4B;
constexpr int scan_right = 0x4D;
constexpr int scan_end = 0x4F;
constexpr int scan_down = 0x50;
constexpr int scan_page_down = 0x51;
constexpr int scan_insert = 0x52;
constexpr int scan_delete = 0x53;
constexpr int scan_back_tab = 0x0F;
constexpr int scan_ctrl_at = 0x03;

// A sequence longer than this is noise, not a key.
constexpr std::size_t longest_sequence = 32;

DecodedKey character(int key, std::size_t consumed) {
  return DecodedKey{true, key, 0, consumed};
}

DecodedKey extended(int scan_code, std::size_t consumed) {
  return DecodedKey{true, 0, scan_code, consumed};
}

/// More bytes are needed to tell what the key is.
DecodedKey wait_for_more() {
  return DecodedKey{};
}

/// `consumed` bytes are no key at all and are dropped.
DecodedKey swallow(std::size_t consumed) {
  return DecodedKey{false, 0, 0, consumed};
}

/// The set 1 scan code of a letter on a QWERTY keyboard, for Alt with that letter.
std::optional<int> letter_scan_code(unsigned char byte) {
  static constexpr std::array<int, 26> codes = {
      0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A-M
      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N-Z
  };
  if (byte >= 'a' && byte <= 'z')
    return codes[byte - 'a'];
  if (byte >= 'A' && byte <= 'Z')
    return codes[byte - 'A'];
  return std::nullopt;
}

/// The key of a final byte shared by the CSI and SS3 forms (ESC [ A, ESC O P, ...).
std::optional<int> final_byte_scan_code(unsigned char final) {
  switch (final) {
    case 'A':
      return scan_up;
    case 'B':
      return scan_down;
    case 'C':
      return scan_right;
    case 'D':
      return scan_left;
    case 'H':
      return scan_home;
    case 'F':
      return scan_end;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return scan_f1 + (final - 'P');
    default:
      return std::nullopt;
  }
}

/// The key of ESC [ n ~ (VT and xterm editing and function keys).
std::optional<int> tilde_scan_code(int number) {
  switch (number) {
    case 1:
    case 7:
      return scan_home;
    case 2:
      return scan_insert;
    case 3:
      return scan_delete;
    case 4:
    case 8:
      return scan_end;
    case 5:
      return scan_page_up;
    case 6:
      return scan_page_down;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return scan_f1 + (number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return scan_f1 + 5 + (number - 17);
    case 23:
      return scan_f11;
    case 24:
      return scan_f12;
    default:
      return std::nullopt;
  }
}

/// ESC [ followed by parameters, intermediates and a final byte. Modifiers after ';' are
/// ignored: Ctrl+Up is Up.
DecodedKey decode_csi(std::span<const unsigned char> bytes, bool no_more_soon) {
  std::size_t i = 2;
  // The Linux console sends F1 to F5 as ESC [ [ A to ESC [ [ E.
  if (bytes.size() > i && bytes[i] == '[') {
    if (bytes.size() == i + 1)
      return no_more_soon ? swallow(bytes.size()) : wait_for_more();
    const unsigned char final = bytes[i + 1];
    if (final >= 'A' && final <= 'E')
      return extended(scan_f1 + (final - 'A'), i + 2);
    return swallow(i + 2);
  }
  int first_number = 0;
  bool in_first_number = true;
  for (; i < bytes.size(); ++i) {
    const unsigned char byte = bytes[i];
    if (byte >= '0' && byte <= '9') {
      if (in_first_number && first_number < 1000)
        first_number = first_number * 10 + (byte - '0');
    } else if (byte >= 0x20 && byte <= 0x3F) {
      in_first_number = false;
    } else if (byte >= 0x40 && byte <= 0x7E) {
      const std::size_t consumed = i + 1;
      std::optional<int> scan_code;
      if (byte == '~')
        scan_code = tilde_scan_code(first_number);
      else if (byte == 'Z')
        scan_code = scan_back_tab;
      else
        scan_code = final_byte_scan_code(byte);
      return scan_code ? extended(*scan_code, consumed) : swallow(consumed);
    } else {
      // Not part of a control sequence: the sequence was cut short; drop up to here.
      return swallow(i);
    }
  }
  if (no_more_soon || bytes.size() >= longest_sequence)
    return swallow(bytes.size());
  return wait_for_more();
}

/// ESC O and a final byte, optionally after modifier digits (ESC O 5 P).
DecodedKey decode_ss3(std::span<const unsigned char> bytes, bool no_more_soon) {
  std::size_t i = 2;
  while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';'))
    ++i;
  if (i == bytes.size()) {
    // ESC O alone is Alt+O.
    if (no_more_soon && i == 2)
      return extended(*letter_scan_code('O'), 2);
    return no_more_soon || i >= longest_sequence ? swallow(i) : wait_for_more();
  }
  const std::optional<int> scan_code = final_byte_scan_code(bytes[i]);
  return scan_code ? extended(*scan_code, i + 1) : swallow(i + 1);
}

}  // namespace

DecodedKey decode_key(std::span<const unsigned char> bytes, bool no_more_soon) {
  if (bytes.empty())
    return wait_for_more();
  if (bytes[0] == 0)
    return extended(scan_ctrl_at, 1);  // Ctrl+@, as DOS reports it
  if (bytes[0] != escape)
    return character(bytes[0], 1);
  if (bytes.size() == 1)
    return no_more_soon ? character(escape, 1) : wait_for_more();
  const unsigned char second = bytes[1];
  if (second == '[')
    return decode_csi(bytes, no_more_soon);
  if (second == 'O')
    return decode_ss3(bytes, no_more_soon);
  if (const std::optional<int> scan_code = letter_scan_code(second))
    return extended(*scan_code, 2);
  // Escape, then a key of its own.
  return character(escape, 1);
}

}  // namespace dos
