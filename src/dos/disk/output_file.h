#ifndef DSPAN_DOS_DISK_OUTPUT_FILE_H_
#define DSPAN_DOS_DISK_OUTPUT_FILE_H_

#include <string>
#include <string_view>

namespace dos {

/// A text file written on a drive (the index file). An existing file keeps its content until
/// the first write; a symbolic link at the path is replaced, never written through.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  /// false when the file cannot be created or opened for writing.
  bool open(std::string_view path);
  /// Appends `bytes`; false when not all of them could be written (a full disk).
  bool write(std::string_view bytes);
  /// false when the close fails.
  bool close();

 private:
  int fd_ = -1;
  bool emptied_ = false;
  std::string host_path_;
};

}  // namespace dos

#endif  // DSPAN_DOS_DISK_OUTPUT_FILE_H_
