#ifndef DSPAN_DOS_HOST_HELD_DIRECTORY_H_
#define DSPAN_DOS_HOST_HELD_DIRECTORY_H_

#include <string>
#include <string_view>

namespace dos {

/// The directory `directory` open, so that the copies made in it are opened, looked at and
/// named by their names in it and not by whole paths; -1 when it cannot be opened (the paths
/// then serve). Held until let_go_of_held_directory(), which every key wait calls first: no
/// directory of a disk stays open while the disk may be taken out.
int held_directory(std::string_view directory);

/// The descriptor of `directory` when it is the one held open, -1 otherwise; opens nothing.
int descriptor_if_held(std::string_view directory);

/// Closes the directory held, if any.
void let_go_of_held_directory();

}  // namespace dos

#endif  // DSPAN_DOS_HOST_HELD_DIRECTORY_H_
