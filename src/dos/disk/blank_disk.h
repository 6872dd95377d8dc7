#ifndef DSPAN_DOS_DISK_BLANK_DISK_H_
#define DSPAN_DOS_DISK_BLANK_DISK_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/disk/media_settings.h"

namespace dos {

/// A freshly formatted disk of a medium kept in figures alone: it takes the directories and
/// files a run would write on it as a simulated medium accounts them, and no disk is touched.
class BlankDisk {
 public:
  explicit BlankDisk(const MediumFormat& format) : format_(format) {}

  /// Makes the directories of `destination` ("A:\SAVE"), each in the one before; false when one
  /// finds no entry or no room.
  bool make_destination(std::string_view destination);

  /// The bytes free as DOS counts them: whole clusters, as function 36h reports them.
  std::uint32_t free_space() const;

  /// Whether a new entry of `name` fits in the destination's directory.
  bool room_for_entry(std::string_view name) const;

  /// Writes a file of `size` bytes named `name` into the destination's directory; false, with
  /// nothing written, when the directory has no entry left for it or its bytes do not fit.
  bool add_file(std::string_view name, std::uint64_t size);

 private:
  /// A directory below the root: its entries and the bytes it has grown to.
  struct Directory {
    std::uint64_t entries = 0;
    std::uint64_t held = 0;
  };

  std::uint64_t free_bytes() const;
  bool room_in(const Directory* directory, std::uint64_t entries) const;
  void add_entry(Directory* directory, std::uint64_t entries);

  MediumFormat format_;
  std::uint64_t used_ = 0;
  std::uint64_t root_entries_ = 0;
  std::vector<Directory> directories_;  ///< the destination's, outermost first
};

/// What an empty disk of the medium declared for the drive of `destination` offers a file once
/// the destination's directory is made on it; nothing when the drive has no declared medium.
std::optional<std::uint32_t> empty_disk_room(std::string_view destination);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_BLANK_DISK_H_
