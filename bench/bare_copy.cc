// Copies every file of a folder into another with the very system calls dspan makes for a small
// file, and nothing else: what the kernel's part of a copy costs, the floor under dspan's own
// figure. Information only; it keeps none of the promises (no checks, no window, no index).
//
//   bare_copy SOURCES COPIES
//
// Per file, in dspan's order: the search's look at the source, the free-space query, the open of
// the source and a look at it, a look at the copy's name, the unnamed copy, one read and one
// write, the look that tells whether the source changed, the stamp, the link under the name and
// the two closes. After every thousand files a syncfs of the copies' folder on a second thread,
// beside the copying, as dspan starts; one syncfs at the end, once that thread is done.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> names_in(const char* folder) {
  std::vector<std::string> names;
  DIR* directory = opendir(folder);
  if (directory == nullptr)
    return names;
  while (const dirent* entry = readdir(directory))
    if (entry->d_name[0] != '.')
      names.emplace_back(entry->d_name);
  closedir(directory);
  std::sort(names.begin(), names.end());
  return names;
}

bool copy_one(const std::string& source, int copies, const std::string& name,
              std::vector<char>& buffer) {
  struct statfs room {};
  struct stat status {};
  fstatfs(copies, &room);
  const int in = open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0 || fstat(in, &status) != 0)
    return false;
  struct stat at_name {};
  fstatat(copies, name.c_str(), &at_name, AT_SYMLINK_NOFOLLOW);
  const int out = openat(copies, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
  const auto size = static_cast<std::size_t>(status.st_size);
  if (buffer.size() < size)
    buffer.resize(size);
  const bool copied = out >= 0 && read(in, buffer.data(), size) == status.st_size &&
                      write(out, buffer.data(), size) == status.st_size && fstat(in, &status) == 0;
  const timespec stamp[2] = {status.st_mtim, status.st_mtim};
  const bool named = copied && futimens(out, stamp) == 0 &&
                     linkat(out, "", copies, name.c_str(), AT_EMPTY_PATH) == 0;
  if (out >= 0)
    close(out);
  close(in);
  return named;
}

/// Syncs of the copies' folder asked for by the copying, made one at a time on a thread of its own.
class SyncsBeside {
 public:
  explicit SyncsBeside(int folder) : folder_(folder), thread_([this] { sync_when_asked(); }) {}
  SyncsBeside(const SyncsBeside&) = delete;
  SyncsBeside& operator=(const SyncsBeside&) = delete;
  ~SyncsBeside() {
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
    }
    asked_.notify_one();
    thread_.join();
  }

  void ask() {
    {
      const std::lock_guard lock(mutex_);
      ++waiting_;
    }
    asked_.notify_one();
  }

 private:
  void sync_when_asked() {
    std::unique_lock lock(mutex_);
    for (;;) {
      asked_.wait(lock, [this] { return ending_ || waiting_ > 0; });
      if (waiting_ == 0)
        return;
      --waiting_;
      lock.unlock();
      syncfs(folder_);
      lock.lock();
    }
  }

  int folder_;
  std::mutex mutex_;
  std::condition_variable asked_;
  int waiting_ = 0;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: bare_copy SOURCES COPIES\n", stderr);
    return 2;
  }
  const std::string sources = argv[1];
  const std::vector<std::string> names = names_in(argv[1]);
  struct stat status {};
  for (const std::string& name : names)
    lstat((sources + "/" + name).c_str(), &status);
  const int copies = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copies < 0) {
    std::perror(argv[2]);
    return 1;
  }
  std::vector<char> buffer(64 * 1024);
  {
    SyncsBeside beside(copies);
    std::size_t copied = 0;
    for (const std::string& name : names) {
      if (!copy_one(sources + "/" + name, copies, name, buffer)) {
        std::perror(name.c_str());
        return 1;
      }
      if (++copied % 1000 == 0)
        beside.ask();
    }
  }
  const bool synced = syncfs(copies) == 0;
  close(copies);
  return synced ? 0 : 1;
}
