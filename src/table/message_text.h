#ifndef DSPAN_TABLE_MESSAGE_TEXT_H_
#define DSPAN_TABLE_MESSAGE_TEXT_H_

#include <initializer_list>
#include <string>
#include <string_view>

#include "console/window.h"

/// The lines one after another, every line but the last padded to whole lines of the window.
std::string message_lines(std::initializer_list<std::string_view> lines);

/// Shows `text` in the window, cut to what a window message holds.
void show_message(Window& window, std::string_view text);

#endif  // DSPAN_TABLE_MESSAGE_TEXT_H_
