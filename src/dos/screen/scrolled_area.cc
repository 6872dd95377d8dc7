/*
 * Cells enter the ring through hold, change through scroll and cells_to_write, and return to the
 * screen through lay_on or release. Both kinds of change clear laid_, so lay_on copies only when
 * needed. hold comes first, as it sets the height row_cells divides by.
 */
#include "dos/screen/scrolled_area.h"

#include <algorithm>

namespace dos {

Cell* ScrolledArea::row_cells(int index) {
  const int ring_row = (first_ + index) % height();
  return &ring_[static_cast<std::size_t>(ring_row) * static_cast<std::size_t>(width())];
}

void ScrolledArea::hold(const TextScreen& screen, const ScreenRectangle& rectangle) {
  area_ = rectangle;
  held_ = true;
  laid_ = true;
  first_ = 0;
  for (int index = 0; index < height(); ++index)
    std::copy_n(&screen.at(area_.top + index, area_.left), width(), row_cells(index));
}

void ScrolledArea::scroll(bool up, int lines, Cell blank) {
  laid_ = false;
  if (lines == 0 || lines >= height()) {
    // first_ can stay, since identical rows look the same at any turn.
    std::fill_n(ring_.begin(), height() * width(), blank);
    return;
  }
  // The rows that come free are the ones that were pushed off the other edge.
  first_ = up ? (first_ + lines) % height() : (first_ + height() - lines) % height();
  // Up 3 of 10 rows from first_ 0: first_ becomes 3, and indexes 7 to 9 are ring rows 0 to 2.
  const int freed_from = up ? height() - lines : 0;
  for (int index = freed_from; index < freed_from + lines; ++index)
    std::fill_n(row_cells(index), width(), blank);
}

bool ScrolledArea::contains(int row, int column, int count) const {
  return held_ && row >= area_.top && row <= area_.bottom && column >= area_.left &&
         column + count - 1 <= area_.right;
}

bool ScrolledArea::touches(int row, int column, int count) const {
  return held_ && row >= area_.top && row <= area_.bottom && column <= area_.right &&
         column + count - 1 >= area_.left;
}

Cell* ScrolledArea::cells_to_write(int row, int column) {
  laid_ = false;
  // Good to the rectangle's right edge only: the next shown row may wrap to the ring's start.
  return row_cells(row - area_.top) + (column - area_.left);
}

void ScrolledArea::lay_on(TextScreen& screen) {
  if (!held_ || laid_)
    return;
  for (int index = 0; index < height(); ++index)
    std::copy_n(row_cells(index), width(), &screen.at(area_.top + index, area_.left));
  laid_ = true;
}

void ScrolledArea::release(TextScreen& screen) {
  // Comes before held_ is cleared, or lay_on would return without copying.
  lay_on(screen);
  held_ = false;
}

}  // namespace dos
