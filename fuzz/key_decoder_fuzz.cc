// Whatever a terminal sends, once no more is coming the decoder takes a key or drops bytes that
// are none, never more than it has.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "dos/screen/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const unsigned char> rest(data, size);
  while (!rest.empty()) {
    dos::DecodedKey key = dos::decode_key(rest, true);
    if (key.consumed == 0 || key.consumed > rest.size()) {
      std::abort();
    }
    if (key.complete && (key.key < 0 || key.key > 255 || key.extended < 0 || key.extended > 255)) {
      std::abort();
    }
    rest = rest.subspan(key.consumed);
  }
  return 0;
}
