#ifndef DSPAN_DOS_HOST_FAT_IMAGE_PATHS_H_
#define DSPAN_DOS_HOST_FAT_IMAGE_PATHS_H_

#include <optional>
#include <string>
#include <string_view>

namespace dos {

/// The path inside an image of the host-style path `host_path` under the image's own path
/// `image`: "<image>/SAVE/X.DAT" is "SAVE/X.DAT", "<image>" and "<image>/" are the root ("").
/// Nothing for a path not under the image: it names a host file, never one in the image.
std::optional<std::string> path_in_image(std::string_view image, std::string_view host_path);

/// The directory holding `inner` inside the image ("" for the root and for names in it).
std::string directory_in_image(std::string_view inner);

/// `name` in the directory `inner` of the image.
std::string joined_in_image(std::string_view inner, std::string_view name);

}  // namespace dos

#endif  // DSPAN_DOS_HOST_FAT_IMAGE_PATHS_H_
