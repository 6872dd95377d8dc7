#ifndef DSPAN_TESTS_CONSOLE_STANDARD_STREAMS_H_
#define DSPAN_TESTS_CONSOLE_STANDARD_STREAMS_H_

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

namespace test_streams {

/// Standard input replaced by a pipe holding `bytes` and then its end, for as long as it lives.
/// Without a terminal every byte is one key, so this is how a test types.
class TypedKeys {
 public:
  explicit TypedKeys(std::string_view bytes) : saved_(dup(0)) {
    int ends[2];
    if (pipe(ends) != 0) {
      std::abort();
    }
    if (write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      std::abort();
    }
    close(ends[1]);
    dup2(ends[0], 0);
    close(ends[0]);
  }
  ~TypedKeys() {
    dup2(saved_, 0);
    close(saved_);
  }
  TypedKeys(const TypedKeys&) = delete;
  TypedKeys& operator=(const TypedKeys&) = delete;

 private:
  int saved_;
};

/// Standard output sent to a temporary file while it lives; text() reads what arrived.
class CapturedOutput {
 public:
  CapturedOutput() : saved_(dup(1)) {
    std::fflush(stdout);
    std::cout.flush();
    char name[] = "/tmp/dspan-output-XXXXXX";
    file_ = mkstemp(name);
    if (file_ < 0) {
      std::abort();
    }
    unlink(name);
    dup2(file_, 1);
  }
  ~CapturedOutput() { restore(); }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  /// Everything written so far; standard output is given back first.
  std::string text() {
    restore();
    std::string result;
    char buffer[4096];
    ssize_t got = 0;
    lseek(file_, 0, SEEK_SET);
    while ((got = read(file_, buffer, sizeof buffer)) > 0) {
      result.append(buffer, static_cast<std::size_t>(got));
    }
    return result;
  }

 private:
  void restore() {
    if (saved_ < 0) {
      return;
    }
    std::fflush(stdout);
    std::cout.flush();
    dup2(saved_, 1);
    close(saved_);
    saved_ = -1;
  }
  int saved_;
  int file_;
};

}  // namespace test_streams

#endif  // DSPAN_TESTS_CONSOLE_STANDARD_STREAMS_H_
