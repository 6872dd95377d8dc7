/*
 * Makes and removes the files that tests work on: scratch directories, files with known bytes and
 * times, and directories that stand for disks. TempDir creates a unique directory and deletes it
 * in its destructor, and DiskSet keeps its disks and its drive link inside one. The helpers report
 * failure by throwing, while the clean-up ignores errors because it runs in a destructor.
 */
#include "pty/temp_tree.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pty {

namespace fs = std::filesystem;

namespace {

// The message takes its reason from errno, so call this before anything else can overwrite it.
[[noreturn]] void fail(std::string_view what, const std::string& path) {
  throw std::runtime_error(std::string(what) + " " + path + ": " + std::strerror(errno));
}

/// Gives the owner full access to every directory below `root`, so that a tree a test made
/// read-only (a write-protected disk) can still be removed.
void make_removable(const fs::path& root) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(root, ec)))
    return;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
  // A directory gets its permissions in the loop body, before the increment that descends into it;
  // the other way round, an unreadable directory could not be listed.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    // is_directory() follows links. Without the second test, a link to a directory would change
    // permissions outside the tree.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
}

}  // namespace

TempDir::TempDir() {
  const char* base = ::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp() writes the final name over the X's, so the pattern
  // must be a modifiable string.
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/dspan-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    fail("mkdtemp", pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  make_removable(path_);
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void write_file(const std::string& path, std::string_view content) {
  fs::path parent = fs::path(path).parent_path();
  // A bare file name has no parent, and there is nothing to create for it.
  if (!parent.empty())
    fs::create_directories(parent);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing flushes the buffer, so a write that fails only then still shows in the check below.
  out.close();
  if (!out)
    fail("cannot write", path);
}

void write_sized_file(const std::string& path, std::size_t size, unsigned seed) {
  std::string content(size, '\0');
  // A small linear congruential generator: the same seed gives the same bytes on every run.
  std::uint32_t state = seed * 2654435761u + 1;
  for (char& c : content) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  write_file(path, content);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    fail("cannot read", path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  // The link itself is examined, so a dangling symbolic link exists here.
  return fs::exists(fs::symlink_status(path, ec));
}

void set_mtime(const std::string& path, const LocalTime& time) {
  std::tm local{};
  // tm counts years from 1900 and months from 0: December 1992 is 92 and 11.
  local.tm_year = time.year - 1900;
  local.tm_mon = time.month - 1;
  local.tm_mday = time.day;
  local.tm_hour = time.hour;
  local.tm_min = time.minute;
  local.tm_sec = time.second;
  // -1 lets mktime() work out whether summer time applies on that date; a fixed 0 would shift
  // summer times by an hour.
  local.tm_isdst = -1;
  std::time_t seconds = std::mktime(&local);
  timespec times[2] = {{seconds, 0}, {seconds, 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    fail("cannot set the time of", path);
}

LocalTime mtime(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    fail("cannot stat", path);
  std::tm local{};
  ::localtime_r(&info.st_mtime, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// link_ is built from dir_, so dir_ has to stay declared before it.
DiskSet::DiskSet(int disks) : link_(dir_ / "drive") {
  for (int number = 1; number <= disks; ++number)
    disk(number);
  insert(0);
}

std::string DiskSet::disk(int number) const {
  std::string path = dir_ / ("disk" + std::to_string(number));
  fs::create_directories(path);
  return path;
}

void DiskSet::insert(int number) {
  // Nothing here creates "no-disk", so the link dangles and opening the drive root fails, as with
  // an empty drive.
  std::string target = number > 0 ? disk(number) : dir_ / "no-disk";
  std::string staged = link_ + ".new";
  ::unlink(staged.c_str());
  // A new link renamed over the old one: the drive root is never missing half-way.
  if (::symlink(target.c_str(), staged.c_str()) != 0)
    fail("cannot link", staged);
  if (::rename(staged.c_str(), link_.c_str()) != 0)
    fail("cannot re-point", link_);
  inserted_ = number;
}

}  // namespace pty
