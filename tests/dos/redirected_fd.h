#ifndef DSPAN_TESTS_DOS_REDIRECTED_FD_H_
#define DSPAN_TESTS_DOS_REDIRECTED_FD_H_

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace dos_test {

/// Points descriptor `fd` (0, 1 or 2) at `replacement` for the life of the object, then gives it
/// its old file back.
class RedirectedFd {
 public:
  RedirectedFd(int fd, int replacement) : fd_(fd), saved_(dup(fd)) { dup2(replacement, fd); }
  ~RedirectedFd() {
    dup2(saved_, fd_);
    close(saved_);
  }
  RedirectedFd(const RedirectedFd&) = delete;
  RedirectedFd& operator=(const RedirectedFd&) = delete;

 private:
  int fd_;
  int saved_;
};

/// A temporary file that catches what is written to descriptor `fd` while the object lives.
class CapturedFd {
 public:
  explicit CapturedFd(int fd) : path_(make_file()), redirect_(fd, file_) {}
  ~CapturedFd() {
    close(file_);
    unlink(path_.c_str());
  }
  CapturedFd(const CapturedFd&) = delete;
  CapturedFd& operator=(const CapturedFd&) = delete;

  /// Everything written so far.
  std::string text() const {
    std::string content;
    char buffer[4096];
    for (off_t at = 0;;) {
      const ssize_t got = pread(file_, buffer, sizeof buffer, at);
      if (got <= 0)
        return content;
      content.append(buffer, static_cast<std::size_t>(got));
      at += got;
    }
  }

 private:
  std::string make_file() {
    std::string pattern = "/tmp/dspan-capture-XXXXXX";
    file_ = mkstemp(pattern.data());
    return pattern;
  }

  int file_ = -1;
  std::string path_;
  RedirectedFd redirect_;
};

}  // namespace dos_test

#endif  // DSPAN_TESTS_DOS_REDIRECTED_FD_H_
