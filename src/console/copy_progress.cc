/*
 * Counts the bytes of a running copy and draws a three-row box with a name and a bar under the
 * window once the copy has lasted long enough. Each advance adds to the count and asks the pacing
 * whether a drawing is due before the row is built. The row last drawn is also the state: while it
 * is empty, the first drawing puts up the whole box and the destructor has nothing to erase.
 */
#include "console/copy_progress.h"

#include <algorithm>

#include "console/frame_pieces.h"
#include "console/prompt.h"
#include "dos/clock.h"
#include "dos/interruption.h"
#include "dos/screen/text_screen.h"

namespace {

constexpr int line_width = 38;
constexpr int last_screen_row = 25;
constexpr std::uint64_t bar_cells = 30;
constexpr char bar_done = static_cast<char>(0xDB);  // full block
constexpr char bar_left = static_cast<char>(0xB0);  // light shade

void put_piece(const Window& window, int row, const FramePiece& piece, std::uint8_t attribute) {
  dos::screen_put_text(row, window.left_column, attribute, piece_text(piece));
}

void put_text(const Window& window, int row, std::string_view text) {
  // A longer name is cut here, so that it does not run over the right border.
  text = text.substr(0, line_width);
  dos::screen_put_text(row, window.left_column + 1, window.prompt, text);
}

}  // namespace

bool ProgressPacing::due(std::uint64_t now) {
  // A time before the start counts as no time run; the unsigned difference would otherwise wrap to
  // a huge value.
  const std::uint64_t running = now > started ? now - started : 0;
  // With a start at 5000, the earliest drawings are at 6000 and 6250.
  if (running < first_after || (drawn && now - last_drawn < between))
    return false;
  drawn = true;
  last_drawn = now;
  return true;
}

std::string progress_row_text(std::uint64_t done, std::uint64_t total) {
  // More done than the total would make the count of cells left wrap below. 1 of 3 gives 10 full
  // cells, 20 light ones and 33%.
  done = std::min(done, total);
  // An empty copy is done as soon as it starts.
  const std::uint64_t cells = total == 0 ? bar_cells : done * bar_cells / total;
  const std::uint64_t percent = total == 0 ? 100 : done * 100 / total;
  std::string text(cells, bar_done);
  text.append(bar_cells - cells, bar_left);
  const std::string number = std::to_string(percent) + "%";
  // The number takes five columns whatever its digits, so each row is 35 wide and fully covers the
  // one before.
  text += std::string(5 - number.size(), ' ') + number;
  return text;
}

CopyProgress::CopyProgress(Window& window, std::string_view name, std::uint64_t total)
    : window_(window), name_(name), total_(total) {
  pacing_.started = dos::clock_milliseconds();
}

CopyProgress::~CopyProgress() {
  erase();
}

void CopyProgress::advance(std::uint64_t bytes) {
  done_ += bytes;
  if (pacing_.due(dos::clock_milliseconds()))
    draw();
}

void CopyProgress::draw() {
  const std::string row = progress_row_text(done_, total_);
  if (row == shown_)
    return;
  if (shown_.empty()) {
    // An interruption now ends the run below a box it cannot erase itself.
    dos::note_rows_below_window_in_use(true);
    put_piece(window_, prompt_box_row, side_row, window_.frame);
    put_text(window_, prompt_box_row, name_);
    put_piece(window_, prompt_box_row + 1, side_row, window_.frame);
    put_piece(window_, prompt_box_row + 2, bottom_border, window_.frame);
  }
  put_text(window_, prompt_box_row + 1, row);
  shown_ = row;
  dos::screen_set_cursor(prompt_box_row, 1);
  dos::screen_show();
}

void CopyProgress::erase() {
  if (shown_.empty())
    return;
  for (int row = prompt_box_row; row <= last_screen_row; ++row)
    put_piece(window_, row, blank_row, window_.background);
  shown_.clear();
  dos::screen_set_cursor(prompt_box_row, 1);
  dos::screen_show();
  dos::note_rows_below_window_in_use(false);
}
