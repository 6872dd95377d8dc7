#ifndef DSPAN_TESTS_DOS_SCOPED_ENV_H_
#define DSPAN_TESTS_DOS_SCOPED_ENV_H_

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

namespace dos_test {

/// Sets (or, with no value, unsets) an environment variable for the life of the object and
/// gives the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = getenv(name_.c_str())) {
      old_ = old;
    }
    apply(value);
  }
  ~ScopedEnv() { apply(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void apply(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
    if (name_ == "TZ") {
      tzset();
    }
  }

  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace dos_test

#endif  // DSPAN_TESTS_DOS_SCOPED_ENV_H_
