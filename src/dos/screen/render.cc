#include "dos/screen/render.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <type_traits>

#include "dos/screen/cp437.h"

namespace dos {

namespace {

// ANSI colour numbers of the PC palette's first eight colours (blue is ANSI 4, red ANSI 1, ...).
constexpr std::array<int, 8> ansi_of_pc_colour = {0, 4, 2, 6, 1, 5, 3, 7};

/// The SGR parameter of PC colour `colour` (0-15) as foreground (base 30) or background (40).
int colour_parameter(int colour, int base) {
  const int bright = colour >= 8 ? 60 : 0;
  return base + bright + ansi_of_pc_colour[colour & 7];
}

/// On the monochrome adapter bit 3 brightens, a foreground of 1 underlines and a lit
/// background shows as reverse video.
std::string monochrome_sgr(std::uint8_t attribute) {
  std::string sgr = "\x1b[0";
  if (attribute & 0x08)
    sgr += ";1";
  if ((attribute & 0x07) == 0x01)
    sgr += ";4";
  if (attribute & 0x70)
    sgr += ";7";
  sgr += 'm';
  return sgr;
}

void append_cursor_move(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

/// The columns of a row to draw, `first` to `last`; none when `last` is before `first`.
struct ColumnSpan {
  int first = 1;
  int last = 0;
};

/// From the first cell of `row` that differs from the previous screen to the last one; the
/// whole row when there is no previous screen. Only the first `columns` columns count.
ColumnSpan changed_columns(const TextScreen* previous, const TextScreen& current, int row,
                           int columns) {
  if (previous == nullptr)
    return {1, columns};
  const std::span<const Cell> now(&current.at(row, 1), static_cast<std::size_t>(columns));
  const std::span<const Cell> before(&previous->at(row, 1), now.size());
  // Most of a drawing leaves most rows as they were.
  static_assert(std::has_unique_object_representations_v<Cell>, "cells compare as bytes");
  if (std::memcmp(now.data(), before.data(), now.size_bytes()) == 0)
    return {};
  const auto first = std::mismatch(now.begin(), now.end(), before.begin()).first;
  const auto last = std::mismatch(now.rbegin(), now.rend(), before.rbegin()).first;
  return {static_cast<int>(first - now.begin()) + 1, static_cast<int>(now.rend() - last)};
}

}  // namespace

std::string attribute_sgr(std::uint8_t attribute, bool monochrome) {
  if (monochrome)
    return monochrome_sgr(attribute);
  return "\x1b[0;" + std::to_string(colour_parameter(attribute & 0x0F, 30)) + ';' +
         std::to_string(colour_parameter(attribute >> 4, 40)) + 'm';
}

std::string render_screen(const TextScreen* previous, const TextScreen& current,
                          const RenderStyle& style) {
  std::string out;
  // Where the terminal's cursor stands; row 0 when not known.
  int at_row = 0;
  int at_column = 0;
  if (previous == nullptr) {
    out = "\x1b[H\x1b[2J";
    at_row = 1;
    at_column = 1;
  }
  // Cells off a small terminal are left out rather than wrapped onto the next line.
  const int rows = std::clamp(style.rows, 0, screen_rows);
  const int columns = std::clamp(style.columns, 0, screen_columns);
  int drawn_attribute = -1;
  for (int row = 1; row <= rows; ++row) {
    const ColumnSpan changed = changed_columns(previous, current, row, columns);
    for (int column = changed.first; column <= changed.last; ++column) {
      const Cell& cell = current.at(row, column);
      if (previous != nullptr && previous->at(row, column) == cell)
        continue;
      if (row != at_row || column != at_column)
        append_cursor_move(out, row, column);
      if (cell.attribute != drawn_attribute) {
        out += attribute_sgr(cell.attribute, style.monochrome);
        drawn_attribute = cell.attribute;
      }
      out += cp437_glyph(cell.character, style.utf8);
      at_row = row;
      at_column = column + 1;
      // In the last column the terminal waits to wrap; where it goes next is its own affair.
      if (at_column > style.columns)
        at_row = 0;
    }
  }
  append_cursor_move(out, std::clamp(current.cursor_row, 1, std::max(rows, 1)),
                     std::clamp(current.cursor_column, 1, std::max(columns, 1)));
  return out;
}

}  // namespace dos
