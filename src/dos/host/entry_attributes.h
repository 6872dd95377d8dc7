#ifndef DSPAN_DOS_HOST_ENTRY_ATTRIBUTES_H_
#define DSPAN_DOS_HOST_ENTRY_ATTRIBUTES_H_

#include <cstdint>
#include <string_view>

namespace dos {

/// The DOS attribute byte of an entry with host `mode` and `name`.
std::uint8_t attribute_of_entry(unsigned mode, std::string_view name);

}  // namespace dos

#endif  // DSPAN_DOS_HOST_ENTRY_ATTRIBUTES_H_
