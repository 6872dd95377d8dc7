#ifndef DSPAN_DOS_DISK_STATUS_H_
#define DSPAN_DOS_DISK_STATUS_H_

#include <iosfwd>
#include <string>

namespace dos {

/// The DOS error codes the file operations report.
namespace error {
inline constexpr int file_not_found = 2;
inline constexpr int path_not_found = 3;
/// No descriptor left to open the file with.
inline constexpr int too_many_open_files = 4;
inline constexpr int access_denied = 5;
/// The operation needs an open file and none is open.
inline constexpr int invalid_handle = 6;
inline constexpr int invalid_drive = 15;
inline constexpr int no_more_files = 18;
inline constexpr int write_protect = 19;
/// The medium did not give back what was asked of it.
inline constexpr int read_fault = 30;
inline constexpr int disk_full = 39;
inline constexpr int file_exists = 80;
/// The directory has no entry left for a new file: a full root directory of a FAT disk.
inline constexpr int no_directory_entry = 82;
}  // namespace error

/// How a file operation ended: the DOS error code it reports, 0 when it succeeded.
struct [[nodiscard]] Status {
  /// Made from a DOS error code; 0 is success.
  constexpr Status(int dos_error = 0) : code(dos_error) {}

  constexpr bool ok() const { return code == 0; }
  friend constexpr bool operator==(Status, Status) = default;

  int code;
};

/// DOS's words for `status`, lower case, as a report names a reason: "access denied".
std::string status_words(Status status);

/// Writes `status` as "ok" or "DOS error N", as a failed check shows it.
std::ostream& operator<<(std::ostream& out, Status status);

}  // namespace dos

#endif  // DSPAN_DOS_DISK_STATUS_H_
