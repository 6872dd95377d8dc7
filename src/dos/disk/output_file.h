#ifndef DSPAN_DOS_DISK_OUTPUT_FILE_H_
#define DSPAN_DOS_DISK_OUTPUT_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dos/disk/status.h"

namespace dos {

class WholeFile;

/// A text file written on a drive (the index file), under the unfinished name until it is closed
/// whole: an existing file of its name keeps its content until then, and keeps it for good when
/// nothing was written. A symbolic link at the path is replaced, never written through.
class OutputFile {
 public:
  OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  /// Without close(), what was written is removed again.
  ~OutputFile();

  /// The DOS error when the file cannot be created or opened for writing:
  /// error::no_directory_entry when the directory had no entry left for the file.
  Status open(std::string_view path);
  /// Appends `bytes`; false when not all of them could be written (a full disk).
  bool write(std::string_view bytes);
  /// Puts the file on its medium and gives it its name. The DOS error, with nothing of it left,
  /// when that fails (error::no_directory_entry: no entry left for its name) or a write failed
  /// before (error::disk_full).
  Status close();
  /// Why the last close failed to put the file on its medium, as the host says; empty when it
  /// did not fail so.
  const std::string& failure_reason() const { return failure_reason_; }

 private:
  std::unique_ptr<WholeFile> file_;
  bool written_ = false;
  bool failed_ = false;
  std::string failure_reason_;
};

}  // namespace dos

#endif  // DSPAN_DOS_DISK_OUTPUT_FILE_H_
