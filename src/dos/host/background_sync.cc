#include "dos/host/background_sync.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace dos {

namespace {

/// The disk of a failed file that could not be looked at: any disk may be the one.
constexpr std::uint64_t any_device = ~std::uint64_t{0};

/// Errors that say only that a file cannot be synced, not that bytes were lost.
bool says_only_unsupported(int error) {
  return error == EINVAL || error == EROFS || error == ENOSYS || error == EOPNOTSUPP;
}

/// Blocks every signal in the calling thread while it lives: the thread it starts inherits the
/// mask, so an interruption always reaches the thread that waits for keys and copies.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
  }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_{};
};

}  // namespace

BackgroundSync::BackgroundSync(Sync sync, std::size_t most_waiting)
    : sync_(sync), most_waiting_(most_waiting) {
  const SignalsBlocked blocked;
  thread_ = std::thread([this] { sync_in_turn(); });
}

BackgroundSync::~BackgroundSync() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const Handed& handed : waiting_)
      ::close(handed.fd);
    waiting_.clear();
  }
  handed_over_.notify_one();
  thread_.join();
}

bool BackgroundSync::hand_over(int fd, Scope scope) {
  {
    const std::lock_guard lock(mutex_);
    if (waiting_.size() >= most_waiting_)
      return false;
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
      return false;
    waiting_.push_back({own, scope});
  }
  handed_over_.notify_one();
  return true;
}

void BackgroundSync::finish() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return waiting_.empty() && !syncing_; });
}

bool BackgroundSync::any_failure() {
  const std::lock_guard lock(mutex_);
  return !failures_.empty();
}

int BackgroundSync::take_failure(std::uint64_t device) {
  const std::lock_guard lock(mutex_);
  const auto found =
      std::find_if(failures_.begin(), failures_.end(), [device](const Failure& failure) {
        return failure.device == device || failure.device == any_device;
      });
  if (found == failures_.end())
    return 0;
  const int error = found->error;
  failures_.erase(found);
  return error;
}

void BackgroundSync::sync_in_turn() {
  std::unique_lock lock(mutex_);
  for (;;) {
    handed_over_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (stopping_)
      return;
    const Handed handed = waiting_.front();
    waiting_.pop_front();
    syncing_ = true;
    lock.unlock();
    sync_one(handed);
    lock.lock();
    syncing_ = false;
    if (waiting_.empty())
      finished_.notify_all();
  }
}

void BackgroundSync::sync_one(const Handed& handed) {
  const int fd = handed.fd;
  if (sync_(fd, handed.scope) != 0 && !says_only_unsupported(errno)) {
    const int error = errno;
    struct stat info {};
    const std::uint64_t device = fstat(fd, &info) == 0 ? info.st_dev : any_device;
    const std::lock_guard lock(mutex_);
    failures_.push_back({device, error});
  }
  ::close(fd);
}

}  // namespace dos
