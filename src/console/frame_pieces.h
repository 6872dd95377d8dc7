#ifndef DSPAN_CONSOLE_FRAME_PIECES_H_
#define DSPAN_CONSOLE_FRAME_PIECES_H_

#include <array>
#include <string_view>

/// The width of the window and of the prompt box below it, borders included.
inline constexpr int window_width = 40;

/// The characters of one 40-column row of the frame: a left end, 38 fillers and a right end.
using FramePiece = std::array<char, window_width>;

/// A row of the frame built from its code page 437 box characters.
constexpr FramePiece make_frame_piece(unsigned char left, unsigned char fill, unsigned char right) {
  FramePiece piece{};
  piece.front() = static_cast<char>(left);
  for (std::size_t i = 1; i + 1 < piece.size(); ++i) {
    piece[i] = static_cast<char>(fill);
  }
  piece.back() = static_cast<char>(right);
  return piece;
}

inline constexpr FramePiece top_border = make_frame_piece(0xC9, 0xCD, 0xBB);
inline constexpr FramePiece bottom_border = make_frame_piece(0xC8, 0xCD, 0xBC);
inline constexpr FramePiece separator = make_frame_piece(0xC7, 0xC4, 0xB6);
inline constexpr FramePiece side_row = make_frame_piece(0xBA, ' ', 0xBA);
inline constexpr FramePiece blank_row = make_frame_piece(' ', ' ', ' ');

/// The piece as a text for the screen operations.
constexpr std::string_view piece_text(const FramePiece& piece) {
  return {piece.data(), piece.size()};
}

#endif  // DSPAN_CONSOLE_FRAME_PIECES_H_
