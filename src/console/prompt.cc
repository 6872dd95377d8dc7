/*
 * Shows a box under the window while something happens, then blanks it again. window_notice is the
 * common path: window_prompt hands it a key wait as `meanwhile`, and both disk requests compose
 * their text and go through window_prompt. They part at Escape, on which ask_for_disk ends the run
 * while ask_for_disk_or_end leaves the decision to its caller.
 */
#include "console/prompt.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/frame_pieces.h"
#include "console/key_source.h"
#include "console/text_fields.h"
#include "dos/disk/key_wait.h"
#include "dos/program_end.h"
#include "dos/screen/text_screen.h"

namespace {

constexpr int box_text_row_limit = 24;  // four text rows at most: 20 to 23
// The tallest box ends here: text in rows 20 to 23, the continue line in 24, the border in 25.
constexpr int last_screen_row = 25;
constexpr std::string_view continue_text = "...Press any key to continue...";

void put_piece(const Window& window, int row, const FramePiece& piece, std::uint8_t attribute) {
  dos::screen_put_text(row, window.left_column, attribute, piece_text(piece));
}

void put_box_text(const Window& window, int row, std::string_view text) {
  dos::screen_put_text(row, window.left_column + 1, window.prompt, text);
}

/// Draws the text rows, the continue line and the bottom border from row 20 down.
void draw_box(const Window& window, std::string_view text) {
  int length = window_text_length(text);
  std::string_view rest = text.substr(0, static_cast<std::size_t>(std::max(length, 0)));
  int row = prompt_box_row;
  // An empty text takes no row, so the continue line then stands in row 20. A text of 80
  // characters fills rows 20 to 22 with 38, 38 and 4, and puts the continue line in 23.
  if (length != 0) {
    do {
      const int shown = std::min(window_line_width, length);
      // The side row goes first because its blank filling would wipe out text already put there.
      put_piece(window, row, side_row, window.frame);
      if (shown > 0) {
        put_box_text(window, row, rest.substr(0, static_cast<std::size_t>(shown)));
        rest.remove_prefix(static_cast<std::size_t>(shown));
      }
      length -= shown;
      // Text beyond four rows, 152 characters, is not shown.
      ++row;
    } while (length > 0 && row < box_text_row_limit);
  }
  put_piece(window, row, side_row, window.frame);
  put_piece(window, row + 1, bottom_border, window.frame);
  put_box_text(window, row, continue_text);
}

void erase_box(const Window& window) {
  // Blanks all six rows whatever the height of the box drawn, so the text's length need not be
  // remembered.
  for (int row = prompt_box_row; row <= last_screen_row; ++row) {
    put_piece(window, row, blank_row, window.background);
  }
}

std::string disk_request(int disk) {
  return "Please insert disk " + number_field(disk, 3);
}

}  // namespace

int wait_for_key() {
  dos::before_key_wait();
  const int key = key_source().read_key();
  dos::after_key_wait();
  return key;
}

int window_prompt(Window& window, std::string_view text) {
  int key = 0;
  // Capturing `key` by reference works because window_notice calls the function before it returns.
  window_notice(window, text, [&key] { key = wait_for_key(); });
  return key;
}

void window_notice(Window& window, std::string_view text, const std::function<void()>& meanwhile) {
  draw_box(window, text);
  // The box must reach the screen before `meanwhile`, which may block on a key.
  dos::screen_show();
  meanwhile();
  erase_box(window);
  dos::screen_set_cursor(prompt_box_row, 1);
  dos::screen_show();
}

std::string disk_request_text(int disk, std::string_view notice, bool with_end_line) {
  if (!with_end_line)
    return std::string(notice) + disk_request(disk);
  // The request is 22 characters for a disk number of up to three digits; padding it to 38 starts
  // the Escape line on a row of its own.
  return std::string(notice) + padded(disk_request(disk), window_line_width) +
         "Press <ESCAPE> to end, or";
}

void ask_for_disk(Window& window, int disk, std::string_view notice) {
  if (window_prompt(window, disk_request_text(disk, notice, false)) == escape_key) {
    dos::end_by_user();
  }
}

int ask_for_disk_or_end(Window& window, int disk, std::string_view notice) {
  return window_prompt(window, disk_request_text(disk, notice, true));
}
