/*
 * Turns a Status into text in two independent ways, which agree on success and on codes that have
 * no words here.
 */
#include "dos/disk/status.h"

#include <ostream>
#include <string>

namespace dos {

std::string status_words(Status status) {
  switch (status.code) {
    case 0:
      return "ok";
    case error::file_not_found:
      return "file not found";
    case error::path_not_found:
      return "path not found";
    case error::too_many_open_files:
      return "too many open files";
    case error::access_denied:
      return "access denied";
    case error::invalid_handle:
      return "invalid handle";
    case error::invalid_drive:
      return "invalid drive";
    case error::read_fault:
      return "read fault";
    // Also takes named codes without a case above: error::disk_full gives "DOS error 39".
    default:
      return "DOS error " + std::to_string(status.code);
  }
}

std::ostream& operator<<(std::ostream& out, Status status) {
  if (status.ok())
    return out << "ok";
  // The number stays even where status_words has words: error::access_denied prints "DOS error 5".
  return out << "DOS error " << status.code;
}

}  // namespace dos
