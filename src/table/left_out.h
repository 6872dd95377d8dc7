#ifndef DSPAN_TABLE_LEFT_OUT_H_
#define DSPAN_TABLE_LEFT_OUT_H_

#include <span>
#include <string>
#include <string_view>

#include "console/composed_message.h"
#include "console/window.h"

/// The window's words for a file left out: "Left out, `reason`:" over the file's name.
ComposedMessage left_out_message(std::string_view name, std::string_view reason);

/// Reports a file left out of the set: `message` in the window and `report` on standard error.
/// Each one counts towards the line that ends standard error.
void report_left_out(Window& window, const ComposedMessage& message, std::string_view report);

/// Why a source that is a file of the set's own disks is left out.
inline constexpr std::string_view on_the_destination_drive = "a file on the destination drive";

/// Reports source `path` left out for `reason`, in the window and on standard error.
void report_file_left_out(Window& window, std::string_view path, std::string_view reason);

/// The reports of the files this run has left out so far, in order, as standard error has them.
std::span<const std::string> left_out_reports();

#endif  // DSPAN_TABLE_LEFT_OUT_H_
