#ifndef DSPAN_DOS_HOST_FAT_FORMAT_H_
#define DSPAN_DOS_HOST_FAT_FORMAT_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "dos/host/byte_store.h"
#include "dos/host/fat_error.h"

namespace dos {

/// The standard DOS floppy formats.
enum class FloppyFormat { fd360, fd720, fd1200, fd1440, fd2880 };

/// The format of that name (`fd1440`); nothing for any other name.
std::optional<FloppyFormat> floppy_format_named(std::string_view name);

/// The bytes a floppy of `format` holds.
std::uint64_t floppy_bytes(FloppyFormat format);

/// Writes an empty FAT12 filesystem of `format` at the start of `store`, laid out as mkfs.fat
/// lays out that format, with volume serial number `serial`.
FatError format_floppy(ByteStore& store, FloppyFormat format, std::uint32_t serial);

/// A volume serial number that no other volume made on this host is likely to have.
std::uint32_t fresh_volume_serial();

}  // namespace dos

#endif  // DSPAN_DOS_HOST_FAT_FORMAT_H_
