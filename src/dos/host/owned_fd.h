#ifndef DSPAN_DOS_HOST_OWNED_FD_H_
#define DSPAN_DOS_HOST_OWNED_FD_H_

namespace dos {

/// A host file descriptor, closed through the disk interface when it goes out of scope.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept;
  ~OwnedFd();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  /// Gives the descriptor up without closing it.
  int release();
  /// Closes now; false when the close reported an error.
  bool close();

 private:
  int fd_ = -1;
};

}  // namespace dos

#endif  // DSPAN_DOS_HOST_OWNED_FD_H_
