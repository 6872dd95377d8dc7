#ifndef DSPAN_CONSOLE_PROMPT_H_
#define DSPAN_CONSOLE_PROMPT_H_

#include <functional>
#include <string_view>

#include "console/window.h"

inline constexpr int escape_key = 27;

/// The first row of the prompt box, below the window; the cursor is left there after a prompt.
inline constexpr int prompt_box_row = 20;

/// Waits for one key and returns its code (0 for an extended key). A key wait is the one moment
/// disks are swapped: what was written is put on its medium before it, and every drive is
/// looked up and its medium measured afresh after it. Every prompt waits through here.
int wait_for_key();

/// Shows the prompt box below the window with up to four lines of `text`, waits for a key and
/// erases the box. Returns the key code (0 for an extended key).
int window_prompt(Window& window, std::string_view text);

/// Shows the prompt box as window_prompt does, but waits for no key: `meanwhile` is done while
/// the box is shown (a numbered drive takes the disk asked for), then the box is erased.
void window_notice(Window& window, std::string_view text, const std::function<void()>& meanwhile);

/// The request for disk `disk` as ask_for_disk shows it, below `notice`, with "Press <ESCAPE>
/// to end, or" under it when `with_end_line`, as ask_for_disk_or_end shows it.
std::string disk_request_text(int disk, std::string_view notice, bool with_end_line);

/// "Please insert disk nnn"; Escape ends the run as its user stopping it does ("/DSPAN: User
/// invoked abort"). A `notice` (whole 38-column lines) stands above the request: why the disk
/// in the drive was not taken.
void ask_for_disk(Window& window, int disk, std::string_view notice = {});

/// "Please insert disk nnn" over "Press <ESCAPE> to end, or", below a `notice` as above;
/// returns the key code.
int ask_for_disk_or_end(Window& window, int disk, std::string_view notice = {});

#endif  // DSPAN_CONSOLE_PROMPT_H_
