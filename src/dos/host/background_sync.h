#ifndef DSPAN_DOS_HOST_BACKGROUND_SYNC_H_
#define DSPAN_DOS_HOST_BACKGROUND_SYNC_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace dos {

/// Copies put on their disk on a thread of their own while the copying goes on. A disk that
/// keeps what it is given in a cache of its own then writes while the copy goes on, instead of
/// all of it at the sync before the next key wait. Each file handed over is held by a descriptor
/// of its own, so the copier may close it at once; it is let go once it is on the disk.
class BackgroundSync {
 public:
  /// What is put on the disk of a file handed over.
  enum class Scope {
    data,             ///< the file's data
    whole_filesystem  ///< everything written on the filesystem that holds it
  };
  /// Puts `scope` of the file open as `fd` on its disk: 0, or -1 with errno set.
  using Sync = int (*)(int fd, Scope scope);

  /// At most `most_waiting` files wait at a time.
  BackgroundSync(Sync sync, std::size_t most_waiting);
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;
  /// Lets go of the files still waiting, unsynced, and of the thread.
  ~BackgroundSync();

  /// Hands the file open as `fd` over; false when as many files wait as may, or the file cannot
  /// be held once more: the caller then sees to it itself.
  bool hand_over(int fd, Scope scope);
  /// Waits until every file handed over is synced and let go.
  void finish();
  /// Whether a file could not be synced since its failure was last taken.
  bool any_failure();
  /// The error of the first file on the disk `device` that could not be synced, taken out of
  /// those kept; 0 when none failed.
  int take_failure(std::uint64_t device);

 private:
  struct Failure {
    std::uint64_t device;
    int error;
  };

  struct Handed {
    int fd;
    Scope scope;
  };

  void sync_in_turn();
  void sync_one(const Handed& handed);

  Sync sync_;
  std::size_t most_waiting_;
  std::mutex mutex_;
  std::condition_variable handed_over_;
  std::condition_variable finished_;
  std::deque<Handed> waiting_;
  std::vector<Failure> failures_;
  bool syncing_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace dos

#endif  // DSPAN_DOS_HOST_BACKGROUND_SYNC_H_
