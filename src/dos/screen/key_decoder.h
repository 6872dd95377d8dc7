#ifndef DSPAN_DOS_SCREEN_KEY_DECODER_H_
#define DSPAN_DOS_SCREEN_KEY_DECODER_H_

#include <cstddef>
#include <span>

namespace dos {

/// One key decoded from the bytes a terminal sent.
struct DecodedKey {
  bool complete = false;  ///< false: no key yet; drop `consumed` bytes and wait for more
  int key = 0;
  int extended = 0;
  std::size_t consumed = 0;  ///< bytes of the key; when not complete, bytes that are no key
};

/// Decodes the first key of `bytes`. `no_more_soon` says no further byte came within 50 ms, so an
/// Escape alone is the Escape key and an unknown sequence is given up on.
DecodedKey decode_key(std::span<const unsigned char> bytes, bool no_more_soon);

}  // namespace dos

#endif  // DSPAN_DOS_SCREEN_KEY_DECODER_H_
