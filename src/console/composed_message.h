#ifndef DSPAN_CONSOLE_COMPOSED_MESSAGE_H_
#define DSPAN_CONSOLE_COMPOSED_MESSAGE_H_

#include <string>
#include <string_view>
#include <vector>

#include "console/window.h"

/// One of our own messages, composed line by line for the window's 38 columns so that no word
/// is cut. Each piece starts on a line of its own.
class ComposedMessage {
 public:
  /// `text` wrapped at the blanks between its words; a word wider than a line is cut as a name.
  ComposedMessage& words(std::string_view text);
  /// `name` exactly as it stands, blanks kept, over as many lines as it needs: cut after the
  /// last path separator that falls within a line, or at the line's end when none does.
  ComposedMessage& name(std::string_view name);

  /// The lines, none wider than the window's.
  const std::vector<std::string>& lines() const { return lines_; }
  /// The lines as one window text: every line but the last padded to the window's width.
  std::string text() const;

 private:
  std::vector<std::string> lines_;
};

/// Shows `message` in the window, line after line.
void show_composed(Window& window, const ComposedMessage& message);

/// Shows `text` as the window cuts it, every 38 characters, however long it is: a text longer
/// than one window message holds goes on in the next.
void show_long_text(Window& window, std::string_view text);

#endif  // DSPAN_CONSOLE_COMPOSED_MESSAGE_H_
