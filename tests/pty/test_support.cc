#include "pty/test_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "dos/disk/key_wait.h"
#include "dos/host/host_dates.h"

namespace test_support {

namespace {

/// The platform keeps its last date conversions for a zone the program never changes: a
/// test's change must reach both.
void use_zone_set() {
  ::tzset();
  dos::forget_known_dates();
}

void set_variable(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
  if (name == "TZ")
    use_zone_set();
  // The platform reads a drive's settings once between key waits: a test's change is one.
  if (name.starts_with("DSPAN_DRIVE_"))
    dos::after_key_wait();
}

/// A helper that cannot do its work leaves the test meaningless, so it stops the program.
[[noreturn]] void give_up(const char* what) {
  std::perror(what);
  std::abort();
}

/// Whatever the streams still hold belongs where the descriptor pointed before.
void flush_streams() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
}

}  // namespace

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  if (const char* old = ::getenv(name_.c_str()))
    old_ = old;
  set_variable(name_, value);
}

ScopedEnv::~ScopedEnv() {
  set_variable(name_, old_);
}

void use_utc() {
  ::setenv("TZ", "UTC", 1);
  use_zone_set();
}

RedirectedFd::RedirectedFd(int fd, int replacement) : fd_(fd), saved_(::dup(fd)) {
  // Flushed before the switch, or text buffered earlier would come out in the replacement.
  flush_streams();
  if (saved_ < 0 || ::dup2(replacement, fd) < 0)
    give_up("redirecting a descriptor");
}

RedirectedFd::~RedirectedFd() {
  flush_streams();
  ::dup2(saved_, fd_);
  ::close(saved_);
}

CapturedFd::CapturedFd(int fd) {
  char name[] = "/tmp/dspan-capture-XXXXXX";
  // The name is unlinked right after this; the open descriptor keeps the file alive until it is
  // closed.
  file_ = ::mkstemp(name);
  if (file_ < 0)
    give_up("making a capture file");
  ::unlink(name);
  redirect_.emplace(fd, file_);
}

CapturedFd::~CapturedFd() {
  redirect_.reset();
  ::close(file_);
}

std::string CapturedFd::text() {
  // Ending the redirection flushes the streams into the file first. A second call finds it already
  // ended and reads the same content again.
  redirect_.reset();
  std::string content;
  char buffer[4096];
  for (off_t at = 0;;) {
    // pread() takes its own offset and leaves the file position, shared with the duplicated
    // descriptor, alone.
    const ssize_t got = ::pread(file_, buffer, sizeof buffer, at);
    if (got <= 0)
      return content;
    content.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
}

TypedKeys::TypedKeys(std::string_view bytes) {
  int ends[2];
  if (::pipe(ends) != 0)
    give_up("making a pipe for keys");
  // A write that does not fit the pipe would block for ever; fail it instead.
  ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
  if (::write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    give_up("typing keys into a pipe");
  ::close(ends[1]);
  // The write end is closed by now, so a reader gets the end of input after the last key instead
  // of blocking.
  keys_ = ends[0];
  redirect_.emplace(STDIN_FILENO, keys_);
}

TypedKeys::~TypedKeys() {
  redirect_.reset();
  ::close(keys_);
}

std::string TypedKeys::left() {
  std::string rest;
  char buffer[64];
  for (ssize_t got; (got = ::read(keys_, buffer, sizeof buffer)) > 0;)
    rest.append(buffer, static_cast<std::size_t>(got));
  return rest;
}

}  // namespace test_support
