#ifndef DSPAN_DOS_SCREEN_SCROLLED_AREA_H_
#define DSPAN_DOS_SCREEN_SCROLLED_AREA_H_

#include <array>
#include <cstddef>

#include "dos/screen/text_screen.h"

namespace dos {

/// Rows `top` to `bottom` and columns `left` to `right` of the screen, counted from 1.
struct ScreenRectangle {
  int top = 1;
  int bottom = 0;
  int left = 1;
  int right = 0;
  friend bool operator==(const ScreenRectangle&, const ScreenRectangle&) = default;
};

/// The cells of a rectangle that is scrolled again and again (the window's message area), held
/// apart from the screen as a ring of rows: a scroll turns the ring and blanks the rows that
/// come free rather than moving every cell. While it is held the ring is what the rectangle
/// shows; the screen's own cells there are made the same only when they are laid.
class ScrolledArea {
 public:
  /// Whether the ring holds exactly `rectangle`.
  bool holds(const ScreenRectangle& rectangle) const { return held_ && rectangle == area_; }

  /// Takes `rectangle`'s cells from `screen` into the ring.
  void hold(const TextScreen& screen, const ScreenRectangle& rectangle);

  /// Moves the rows `lines` up (or down), blanking the rows that come free; 0 lines, or more
  /// than the rows there are, blank them all.
  void scroll(bool up, int lines, Cell blank);

  /// Whether `count` cells from `row` and `column` on lie all within the held rectangle.
  bool contains(int row, int column, int count) const;
  /// Whether any of `count` cells from `row` and `column` on lie within the held rectangle.
  bool touches(int row, int column, int count) const;
  /// The held cells from `row` and `column` on, to be written; they must lie within the
  /// rectangle.
  Cell* cells_to_write(int row, int column);

  /// Makes `screen`'s cells in the rectangle what the ring holds.
  void lay_on(TextScreen& screen);
  /// Lays the ring on `screen`, which holds the rectangle's cells itself from now on.
  void release(TextScreen& screen);

 private:
  int height() const { return area_.bottom - area_.top + 1; }
  int width() const { return area_.right - area_.left + 1; }
  /// The ring's cells of the rectangle's row `index` (0 for its top row).
  Cell* row_cells(int index);

  ScreenRectangle area_;
  bool held_ = false;
  bool laid_ = true;  ///< the screen's cells in the rectangle are the ring's
  int first_ = 0;     ///< the ring row that shows as the rectangle's top row
  std::array<Cell, std::size_t{screen_rows} * screen_columns> ring_{};
};

}  // namespace dos

#endif  // DSPAN_DOS_SCREEN_SCROLLED_AREA_H_
