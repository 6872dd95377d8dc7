/*
 * Tests the background thread that syncs finished files to disk, using a sync function that
 * records its calls instead of syncing. Tests hand over descriptors, close their own, and use the
 * shared state in syncs to hold the thread inside a sync, let it go or make it fail. That state is
 * guarded by its mutex while the thread may run; after finish has returned, the tests read the
 * results without it.
 */
#include "dos/host/background_sync.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pty/temp_tree.h"

namespace {

using FileId = std::pair<dev_t, ino_t>;

// Device and inode name the file itself, so it is recognised through another descriptor number as
// well.
FileId id_of(int fd) {
  struct stat info {};
  EXPECT_EQ(fstat(fd, &info), 0);
  return {info.st_dev, info.st_ino};
}

/// What the syncs the thread makes see and answer. The sync function is a plain function, so
/// this lives in one place for every test.
struct Syncs {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<FileId> synced;
  std::vector<dos::BackgroundSync::Scope> scopes;  ///< of each sync, in the order of `synced`
  int answer_errno = 0;                            ///< 0: every sync succeeds
  bool held = false;                               ///< a sync waits while this is true
  bool entered = false;                            ///< a sync has begun
  bool signals_blocked = true;

  // The state is global and outlives a test, so each test, and each case with its own answer,
  // starts from here.
  void reset() {
    const std::lock_guard lock(mutex);
    synced.clear();
    scopes.clear();
    answer_errno = 0;
    held = false;
    entered = false;
    signals_blocked = true;
  }
};

Syncs syncs;

int recording_sync(int fd, dos::BackgroundSync::Scope scope) {
  sigset_t mask;
  // With no new set given, this only reads the mask. It is the calling thread's own, so it has to
  // be read here and not in the test.
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  std::unique_lock lock(syncs.mutex);
  syncs.entered = true;
  syncs.changed.notify_all();
  // Entry is announced before waiting, so a test can tell that a sync is under way. The wait gives
  // up the mutex, which lets the test change held in the meantime.
  syncs.changed.wait(lock, [] { return !syncs.held; });
  // Once one sync has run with SIGINT or SIGTERM open, this stays false for the rest of the test.
  syncs.signals_blocked =
      syncs.signals_blocked && sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1;
  syncs.synced.push_back(id_of(fd));
  syncs.scopes.push_back(scope);
  if (syncs.answer_errno != 0) {
    // The error number belongs to the thread, so it is set on the syncing thread just before the
    // failure is returned.
    errno = syncs.answer_errno;
    return -1;
  }
  return 0;
}

void release_syncs() {
  const std::lock_guard lock(syncs.mutex);
  syncs.held = false;
  syncs.changed.notify_all();
}

/// The files this process holds open, by what each is.
std::set<FileId> files_held() {
  // Looks through the process's descriptors, since the background holds a file under a number the
  // test does not know. An entry that has closed since the listing fails to stat and is skipped.
  std::set<FileId> held;
  for (const std::string& fd : pty::list_dir("/proc/self/fd")) {
    struct stat info {};
    if (::stat(("/proc/self/fd/" + fd).c_str(), &info) == 0)
      held.insert({info.st_dev, info.st_ino});
  }
  return held;
}

class BackgroundSyncTest : public ::testing::Test {
 protected:
  void SetUp() override { syncs.reset(); }
  void TearDown() override { release_syncs(); }

  /// A new file in the test's folder, open for writing.
  int new_file(const std::string& name) {
    // The caller owns the descriptor and has to close it.
    const int fd = ::open((dir_ / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "bytes", 5), 5);
    return fd;
  }

  pty::TempDir dir_;
};

TEST_F(BackgroundSyncTest, FinishWaitsForEveryFileHandedOverAndLetsGoOfIt) {
  dos::BackgroundSync background(recording_sync, 8);
  std::set<FileId> handed;
  {
    // Holding the syncs before the first hand-over makes sure that no file can be finished and let
    // go before the check below.
    const std::lock_guard lock(syncs.mutex);
    syncs.held = true;
  }
  using Scope = dos::BackgroundSync::Scope;
  const std::vector<std::pair<const char*, Scope>> files = {
      {"A.DAT", Scope::data}, {"B.DAT", Scope::whole_filesystem}, {"C.DAT", Scope::data}};
  for (const auto& [name, scope] : files) {
    const int fd = new_file(name);
    handed.insert(id_of(fd));
    ASSERT_TRUE(background.hand_over(fd, scope));
    // The copier closes its own descriptor at once: the file is held for the sync all the same.
    ::close(fd);
  }
  for (const FileId& file : handed)
    EXPECT_TRUE(files_held().contains(file)) << "a file waiting for its sync was let go";
  release_syncs();
  background.finish();

  const std::set<FileId> synced(syncs.synced.begin(), syncs.synced.end());
  EXPECT_EQ(synced, handed);
  // The set would hide a file synced twice, so the number of calls is compared as well.
  EXPECT_EQ(syncs.synced.size(), handed.size());
  // One at a time, in the order handed over, each as asked.
  EXPECT_EQ(syncs.scopes, (std::vector<Scope>{Scope::data, Scope::whole_filesystem, Scope::data}));
  const std::set<FileId> held = files_held();
  for (const FileId& file : handed)
    EXPECT_FALSE(held.contains(file)) << "a synced file is still held after finish";
  EXPECT_FALSE(background.any_failure());
  EXPECT_TRUE(syncs.signals_blocked) << "the syncing thread could take an interruption";
}

TEST_F(BackgroundSyncTest, AFailedSyncIsKeptForItsDiskAndTakenOnce) {
  struct Case {
    const char* what;
    int error;
    bool failure;
  };
  // Only errors that mean lost data count as failures. EINVAL says that the file does not support
  // syncing, so it is not kept.
  const Case cases[] = {
      {"bytes lost", EIO, true},
      {"a full disk", ENOSPC, true},
      {"a file that cannot be synced", EINVAL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    syncs.reset();
    syncs.answer_errno = c.error;
    dos::BackgroundSync background(recording_sync, 8);
    const int fd = new_file("A.DAT");
    const FileId file = id_of(fd);
    ASSERT_TRUE(background.hand_over(fd, dos::BackgroundSync::Scope::data));
    ::close(fd);
    background.finish();

    EXPECT_EQ(background.any_failure(), c.failure);
    // Failures are kept by device number, so the next number stands for another disk. Asking for
    // it must not use up the failure, which the following call still has to get.
    EXPECT_EQ(background.take_failure(static_cast<std::uint64_t>(file.first) + 1), 0)
        << "another disk's sync is failed by this one";
    EXPECT_EQ(background.take_failure(file.first), c.failure ? c.error : 0);
    EXPECT_EQ(background.take_failure(file.first), 0) << "a failure is told twice";
    EXPECT_FALSE(background.any_failure());
  }
}

TEST_F(BackgroundSyncTest, NoMoreFilesWaitThanItMayHold) {
  dos::BackgroundSync background(recording_sync, 2);
  {
    const std::lock_guard lock(syncs.mutex);
    syncs.held = true;
  }
  const int first = new_file("A.DAT");
  ASSERT_TRUE(background.hand_over(first, dos::BackgroundSync::Scope::data));
  {
    // Once the first is being synced, two more may wait and a third is refused.
    std::unique_lock lock(syncs.mutex);
    // Without this wait the first file might still be in the queue and take one of the two places,
    // and the third hand-over would be refused.
    syncs.changed.wait(lock, [] { return syncs.entered; });
  }
  const int second = new_file("B.DAT");
  const int third = new_file("C.DAT");
  const int fourth = new_file("D.DAT");
  EXPECT_TRUE(background.hand_over(second, dos::BackgroundSync::Scope::data));
  EXPECT_TRUE(background.hand_over(third, dos::BackgroundSync::Scope::data));
  EXPECT_FALSE(background.hand_over(fourth, dos::BackgroundSync::Scope::data));
  const FileId refused = id_of(fourth);
  for (const int fd : {first, second, third, fourth})
    ::close(fd);
  EXPECT_FALSE(files_held().contains(refused)) << "a refused file is held all the same";

  release_syncs();
  background.finish();
  // The one being synced and the two waiting are done; the refused fourth never reaches the sync.
  EXPECT_EQ(syncs.synced.size(), 3u);
}

}  // namespace
