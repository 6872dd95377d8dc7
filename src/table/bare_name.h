#ifndef DSPAN_TABLE_BARE_NAME_H_
#define DSPAN_TABLE_BARE_NAME_H_

#include <string_view>

/// The name a file has in its directory: `path`, read up to its first NUL, without its drive
/// and directory. For any name whose base and extension are each at most 255 characters, the
/// base and extension dos::split_path gives, joined.
std::string_view bare_name(std::string_view path);

#endif  // DSPAN_TABLE_BARE_NAME_H_
