#ifndef DSPAN_DOS_SCREEN_RENDER_H_
#define DSPAN_DOS_SCREEN_RENDER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/screen/text_screen.h"

namespace dos {

/// How the terminal shows the screen.
struct RenderStyle {
  bool utf8 = true;         ///< CP437 glyphs as UTF-8, else ASCII stand-ins
  bool monochrome = false;  ///< mode 7: normal, bold, reverse, underline
  int columns = 80;         ///< terminal width; cells beyond it are not drawn
  int rows = 25;            ///< terminal height
};

/// The SGR sequence that selects `attribute` from a reset state.
std::string attribute_sgr(std::uint8_t attribute, bool monochrome);

/// Bytes that turn a terminal showing `previous` into one showing `current`, drawing only the
/// cells that differ and emitting SGR only where the attribute changes; ends with the cursor
/// placed. With no previous screen everything is drawn.
std::string render_screen(const TextScreen* previous, const TextScreen& current,
                          const RenderStyle& style);

}  // namespace dos

#endif  // DSPAN_DOS_SCREEN_RENDER_H_
