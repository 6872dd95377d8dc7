#ifndef DSPAN_TESTS_PTY_TEMP_TREE_H_
#define DSPAN_TESTS_PTY_TEMP_TREE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pty {

/// A temporary directory, removed with everything in it at the end of its scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  /// path() + "/" + relative
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

/// A local moment, second-exact.
struct LocalTime {
  int year, month, day, hour, minute, second;
};

/// Writes `content` to `path`, making parent directories.
void write_file(const std::string& path, std::string_view content);
/// Writes `size` bytes of a repeatable pattern (seeded by `seed`).
void write_sized_file(const std::string& path, std::size_t size, unsigned seed = 1);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
/// Sets the modification time (local time, TZ of the test process).
void set_mtime(const std::string& path, const LocalTime& time);
LocalTime mtime(const std::string& path);
/// Names in the directory, sorted, without "." and "..".
std::vector<std::string> list_dir(const std::string& path);

/// Disks 1..n as directories under a temporary directory and a drive root that is a symbolic
/// link to the disk in the drive; insert() re-points it, as swapping the medium. The drive starts
/// empty (as after insert(0)).
class DiskSet {
 public:
  explicit DiskSet(int disks);
  const std::string& drive_root() const { return link_; }  ///< for DSPAN_DRIVE_A
  std::string disk(int number) const;  ///< the directory of disk n, made when missing
  void insert(int number);             ///< 0: no disk in the drive
  int inserted() const { return inserted_; }

 private:
  TempDir dir_;
  std::string link_;
  int inserted_ = 0;
};

}  // namespace pty

#endif  // DSPAN_TESTS_PTY_TEMP_TREE_H_
