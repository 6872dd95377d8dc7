#include "console/composed_message.h"

#include <algorithm>
#include <cstddef>

#include "console/text_fields.h"

namespace {

constexpr std::size_t line_width = window_line_width;

/// Whole lines one window message holds: six of 38 are 228 of its 255 characters.
constexpr std::size_t lines_per_message = window_message_limit / line_width;

/// Where the first line of `name` ends: after the last separator within the line, else at its end.
std::size_t name_cut(std::string_view name) {
  if (name.size() <= line_width)
    return name.size();
  const std::size_t separator = name.substr(0, line_width).find_last_of("\\/");
  if (separator != std::string_view::npos && separator > 0)
    return separator + 1;
  return line_width;
}

}  // namespace

ComposedMessage& ComposedMessage::name(std::string_view name) {
  do {
    const std::size_t cut = name_cut(name);
    lines_.emplace_back(name.substr(0, cut));
    name.remove_prefix(cut);
  } while (!name.empty());
  return *this;
}

ComposedMessage& ComposedMessage::words(std::string_view text) {
  std::string line;
  bool started = false;
  auto end_line = [&] {
    lines_.push_back(line);
    line.clear();
  };
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (word.empty())
      continue;
    const std::size_t needed = line.empty() ? word.size() : line.size() + 1 + word.size();
    if (needed <= line_width) {
      if (!line.empty())
        line += ' ';
      line += word;
    } else if (word.size() <= line_width) {
      end_line();
      line = word;
    } else {
      if (!line.empty())
        end_line();
      name(word);
      line = lines_.back();
      lines_.pop_back();
    }
    started = true;
  }
  if (started || lines_.empty())
    end_line();
  return *this;
}

std::string ComposedMessage::text() const {
  std::string joined;
  for (std::size_t i = 0; i < lines_.size(); ++i)
    joined += i + 1 < lines_.size() ? padded(lines_[i], line_width) : lines_[i];
  return joined;
}

void show_composed(Window& window, const ComposedMessage& message) {
  // A line a message of its own: the same rows as one padded message, and an empty line stays.
  for (const std::string& line : message.lines())
    window_message(window, line);
}

void show_long_text(Window& window, std::string_view text) {
  constexpr std::size_t piece = lines_per_message * line_width;
  do {
    window_message(window, text.substr(0, std::min(piece, text.size())));
    text.remove_prefix(std::min(piece, text.size()));
  } while (!text.empty());
}
