// Preloaded into a program under test, it makes every host filesystem one that cannot make
// unnamed files, as FAT cannot: an open asking for O_TMPFILE fails with EOPNOTSUPP, every other
// open goes through. Built without the sanitizers, so that it can be preloaded into strace too.

#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

bool asks_for_unnamed_file(int flags) {
  return (flags & O_TMPFILE) == O_TMPFILE;
}

bool takes_mode(int flags) {
  return (flags & O_CREAT) != 0 || asks_for_unnamed_file(flags);
}

using Open = int (*)(const char*, int, ...);
using OpenAt = int (*)(int, const char*, int, ...);

template <typename Call>
Call next_definition(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

}  // namespace

#define MODE_ARGUMENT(flags, mode) \
  if (takes_mode(flags)) {         \
    va_list rest;                  \
    va_start(rest, flags);         \
    mode = va_arg(rest, mode_t);   \
    va_end(rest);                  \
  }

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  MODE_ARGUMENT(flags, mode)
  if (asks_for_unnamed_file(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  static const Open real = next_definition<Open>("open");
  return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  MODE_ARGUMENT(flags, mode)
  if (asks_for_unnamed_file(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  static const Open real = next_definition<Open>("open64");
  return real(path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
  mode_t mode = 0;
  MODE_ARGUMENT(flags, mode)
  if (asks_for_unnamed_file(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  static const OpenAt real = next_definition<OpenAt>("openat");
  return real(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
  mode_t mode = 0;
  MODE_ARGUMENT(flags, mode)
  if (asks_for_unnamed_file(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  static const OpenAt real = next_definition<OpenAt>("openat64");
  return real(directory, path, flags, mode);
}

}  // extern "C"
