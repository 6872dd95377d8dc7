/*
 * Streams a status as text, showing the number only for failures.
 */
#include "dos/disk/status.h"

#include <ostream>

namespace dos {

std::ostream& operator<<(std::ostream& out, Status status) {
  if (status.ok())
    return out << "ok";
  return out << "DOS error " << status.code;
}

}  // namespace dos
