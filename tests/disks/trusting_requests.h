#ifndef DSPAN_TESTS_DISKS_TRUSTING_REQUESTS_H_
#define DSPAN_TESTS_DISKS_TRUSTING_REQUESTS_H_

#include <string_view>

#include "console/prompt.h"
#include "console/window.h"
#include "disks/disk_requests.h"

namespace disks_test {

/// Disk requests that take whatever disk is put in, for tests of what a session does with
/// the disks once they are in: each disk is asked for once in a row, nothing is checked.
class TrustingRequests : public DiskRequests {
 public:
  explicit TrustingRequests(Window& window) : window_(window) {}

  void ask_for(int disk) override {
    ask_for_disk(window_, disk);
    last_asked_ = disk;
  }
  void ask_for_holding(int disk, const RequiredFile&) override {
    if (disk != last_asked_)
      ask_for(disk);
  }
  bool still_holding(int, const RequiredFile&) override { return true; }
  void judge_again(int) override {}
  void old_set_read(const SetDisks&, int) override {}
  void copied(int, std::string_view, std::int32_t) override {}
  void removed(int, std::string_view) override {}
  void renamed(int, std::string_view, std::string_view) override {}

 private:
  Window& window_;
  int last_asked_ = 0;
};

}  // namespace disks_test

#endif  // DSPAN_TESTS_DISKS_TRUSTING_REQUESTS_H_
