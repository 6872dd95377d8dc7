#include "dos/screen/render.h"

#include <algorithm>
#include <array>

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
    for (int column = 1; column <= columns; ++column) {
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
