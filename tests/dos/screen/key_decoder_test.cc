/*
 * Checks decode_key(), which turns the first bytes typed at a terminal into one PC key. A result
 * either holds a complete key, asks for more bytes by consuming none, or swallows a sequence that
 * stands for no key. The caller drops the consumed bytes and calls again with the rest, so a wrong
 * count would damage the next key. The table covers single calls, and the last test covers two
 * calls in a row.
 */
#include "dos/screen/key_decoder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace {

struct DecodeCase {
  std::string_view bytes;
  // Settles a prefix that could still grow. A lone ESC is waited on when this is false and becomes
  // the Esc key when it is true.
  bool no_more_soon;
  // When false, consumed tells the two cases apart: 0 means wait for more, anything else means
  // those bytes are dropped.
  bool complete;
  int key;
  // Holds the scan code when key is 0, as the PC keyboard reports keys without a character: ESC [
  // A gives key 0 and 0x48. Modifiers are ignored, so ESC [ 1 ; 5 A gives the same code.
  int extended;
  // Counts only the bytes of this key: "ab" consumes 1 and leaves the b.
  std::size_t consumed;
};

// Complete keys, then what is still waited for, then what is swallowed (incomplete with bytes
// consumed).
constexpr DecodeCase decode_cases[] = {
    {"d", false, true, 'd', 0, 1},
    {"D", false, true, 'D', 0, 1},
    {"\r", false, true, 13, 0, 1},
    {"\x03", false, true, 3, 0, 1},
    {"ab", false, true, 'a', 0, 1},
    {std::string_view("\0", 1), false, true, 0, 0x03, 1},
    {"\x1b", true, true, 27, 0, 1},
    {"\x1b\x1b", false, true, 27, 0, 1},
    {"\x1b"
     "1",
     false, true, 27, 0, 1},
    {"\x1b[A", false, true, 0, 0x48, 3},
    {"\x1b[B", false, true, 0, 0x50, 3},
    {"\x1b[C", false, true, 0, 0x4D, 3},
    {"\x1b[D", false, true, 0, 0x4B, 3},
    {"\x1b[H", false, true, 0, 0x47, 3},
    {"\x1b[F", false, true, 0, 0x4F, 3},
    {"\x1bOA", false, true, 0, 0x48, 3},
    {"\x1bOD", false, true, 0, 0x4B, 3},
    {"\x1bOH", false, true, 0, 0x47, 3},
    {"\x1bOF", false, true, 0, 0x4F, 3},
    {"\x1bOP", false, true, 0, 0x3B, 3},
    {"\x1bOQ", false, true, 0, 0x3C, 3},
    {"\x1bOR", false, true, 0, 0x3D, 3},
    {"\x1bOS", false, true, 0, 0x3E, 3},
    {"\x1b[11~", false, true, 0, 0x3B, 5},
    {"\x1b[12~", false, true, 0, 0x3C, 5},
    {"\x1b[13~", false, true, 0, 0x3D, 5},
    {"\x1b[14~", false, true, 0, 0x3E, 5},
    {"\x1b[15~", false, true, 0, 0x3F, 5},
    {"\x1b[17~", false, true, 0, 0x40, 5},
    {"\x1b[18~", false, true, 0, 0x41, 5},
    {"\x1b[19~", false, true, 0, 0x42, 5},
    {"\x1b[20~", false, true, 0, 0x43, 5},
    {"\x1b[21~", false, true, 0, 0x44, 5},
    {"\x1b[23~", false, true, 0, 0x85, 5},
    {"\x1b[24~", false, true, 0, 0x86, 5},
    {"\x1b[[A", false, true, 0, 0x3B, 4},
    {"\x1b[[E", false, true, 0, 0x3F, 4},
    {"\x1b[1~", false, true, 0, 0x47, 4},
    {"\x1b[2~", false, true, 0, 0x52, 4},
    {"\x1b[3~", false, true, 0, 0x53, 4},
    {"\x1b[4~", false, true, 0, 0x4F, 4},
    {"\x1b[5~", false, true, 0, 0x49, 4},
    {"\x1b[6~", false, true, 0, 0x51, 4},
    {"\x1b[1;5A", false, true, 0, 0x48, 6},
    {"\x1b[3;2~", false, true, 0, 0x53, 6},
    {"\x1b[1;2P", false, true, 0, 0x3B, 6},
    {"\x1b[24;5~", false, true, 0, 0x86, 7},
    {"\x1bO5S", false, true, 0, 0x3E, 4},
    {"\x1b[Z", false, true, 0, 0x0F, 3},
    {"\x1b[Ab", false, true, 0, 0x48, 3},
    {"\x1bq", false, true, 0, 0x10, 2},
    {"\x1bp", false, true, 0, 0x19, 2},
    {"\x1b"
     "a",
     false, true, 0, 0x1E, 2},
    {"\x1bl", false, true, 0, 0x26, 2},
    {"\x1bz", false, true, 0, 0x2C, 2},
    {"\x1bm", false, true, 0, 0x32, 2},
    {"\x1b"
     "D",
     false, true, 0, 0x20, 2},
    {"\x1bO", true, true, 0, 0x18, 2},
    {"", false, false, 0, 0, 0},
    {"", true, false, 0, 0, 0},
    {"\x1b", false, false, 0, 0, 0},
    {"\x1b[", false, false, 0, 0, 0},
    {"\x1bO", false, false, 0, 0, 0},
    {"\x1b[1;5", false, false, 0, 0, 0},
    {"\x1b[2", false, false, 0, 0, 0},
    {"\x1b[[", false, false, 0, 0, 0},
    {"\x1b[", true, false, 0, 0, 2},
    {"\x1b[1;5", true, false, 0, 0, 5},
    {"\x1b[99~", false, false, 0, 0, 5},
    {"\x1b[E", false, false, 0, 0, 3},
    {"\x1b[?1;2c", false, false, 0, 0, 7},
    {"\x1bOx", false, false, 0, 0, 3},
    {"\x1b[1\x1b[A", false, false, 0, 0, 3},
};

// With no more bytes coming, ESC O is complete as Alt+O with code 0x18, while ESC [ is swallowed
// whole.
TEST(DecodeKey, TurnsTerminalBytesIntoPcKeys) {
  for (const DecodeCase& c : decode_cases) {
    const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
    const dos::DecodedKey decoded = dos::decode_key({data, c.bytes.size()}, c.no_more_soon);
    // PrintToString() escapes control bytes, so a failure shows the sequence instead of sending it
    // to the terminal.
    const std::string shown =
        testing::PrintToString(std::string(c.bytes)) + (c.no_more_soon ? " (no more soon)" : "");
    EXPECT_EQ(decoded.complete, c.complete) << shown;
    EXPECT_EQ(decoded.key, c.key) << shown;
    EXPECT_EQ(decoded.extended, c.extended) << shown;
    EXPECT_EQ(decoded.consumed, c.consumed) << shown;
  }
}

TEST(DecodeKey, ASwallowedSequenceLeavesTheNextKeyWhole) {
  // The second ESC breaks off the first sequence, which has no final byte yet.
  const std::string_view bytes = "\x1b[1\x1b[A";
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const dos::DecodedKey first = dos::decode_key({data, bytes.size()}, false);
  ASSERT_FALSE(first.complete);
  // Three of the six bytes are consumed, so this call starts exactly at the second ESC and sees a
  // whole cursor-up sequence.
  const dos::DecodedKey second =
      dos::decode_key({data + first.consumed, bytes.size() - first.consumed}, false);
  EXPECT_TRUE(second.complete);
  EXPECT_EQ(second.extended, 0x48);
}

}  // namespace
