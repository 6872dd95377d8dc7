// Whatever bytes a message holds (a file name, a size, a reason), the window shows them in its
// message area only: the frame, the title, the prompt rows and the rest of the screen stay as
// they were, and the cursor ends below the window.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/window.h"
#include "dos/screen/text_screen.h"

namespace {

constexpr int first_message_row = 7;
constexpr int last_message_row = 18;
constexpr int message_columns = 38;

bool in_message_area(const Window& window, int row, int column) {
  return row >= first_message_row && row <= last_message_row && column > window.left_column &&
         column <= window.left_column + message_columns;
}

void check_after_message(const Window& window, const dos::TextScreen& opened) {
  const dos::TextScreen& now = dos::text_screen();
  for (int row = 1; row <= dos::screen_rows; ++row) {
    for (int column = 1; column <= dos::screen_columns; ++column) {
      if (in_message_area(window, row, column)) {
        // A cell no line has reached yet keeps the blank of the frame's side row.
        if (now.at(row, column).attribute != window.text &&
            now.at(row, column) != opened.at(row, column))
          std::abort();
      } else if (now.at(row, column) != opened.at(row, column)) {
        std::abort();
      }
    }
  }
  if (now.cursor_row != 20 || now.cursor_column != 1)
    std::abort();
  if (window.message_row < first_message_row || window.message_row > last_message_row)
    std::abort();
}

}  // namespace

// The first byte picks the screen (80 columns or a narrower one, and the mode); the rest is cut
// into messages at each 0xFF byte, so that some fill and scroll the area.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const bool narrow = (data[0] & 1) != 0;
  const int mode = (data[0] >> 1) % 21;
  dos::screen_set_mode(mode, narrow ? 40 : 80);
  Window window;
  window_open(window, "BelTor DSPAN ver920827");
  const dos::TextScreen opened = dos::text_screen();
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (true) {
    const std::size_t cut = rest.find('\xff');
    window_message(window, rest.substr(0, cut));
    check_after_message(window, opened);
    if (cut == std::string_view::npos)
      break;
    rest.remove_prefix(cut + 1);
  }
  return 0;
}
