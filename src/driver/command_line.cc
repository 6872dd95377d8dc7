#include "driver/command_line.h"

#include <array>
#include <cstddef>
#include <string>

#include "console/window.h"
#include "dos/disk/drive_lock.h"
#include "dos/disk/drives.h"
#include "dos/disk/paths.h"
#include "dos/program_end.h"
#include "dos/screen/console_output.h"
#include "driver/session.h"
#include "logmode/log_mode.h"

namespace {

constexpr std::string_view usage =
    "BelTor DSPAN version920827\r\n"
    "\r\n"
    "DSPAN mode dest file file file file....\r\n"
    "WHERE: mode = N = Make new set\r\n"
    "              U = Update old set\r\n"
    "              L = (Re)create DSPAN.$$$ index file\r\n"
    "       dest = destination path...MUST include drive\r\n"
    "              ex: A: or C:\\TEMP\r\n"
    "       file = filespec to move...may contain wildcards\r\n"
    "              ex: COMMAND.COM or *.GIF or C:\\TEMP\\*.*\r\n"
    "              Note: Ignored in mode L\r\n"
    "\r\n"
    "Comments and suggestions are welcome at:\r\n"
    "\r\n"
    "         A. N. Example\r\n"
    "         Sample Disk Tools\r\n"
    "         100 Placeholder Lane\r\n"
    "         Exampleton ZZ 00000\r\n"
    "Thank you for your support\r\n";

// Counts the characters without the closing NUL. scramble takes an array of exactly 66 characters,
// so a text of another length does not compile until this number is changed with it.
constexpr std::size_t hidden_length = 65;
constexpr unsigned char hidden_key = 0xA5;

/// Combines each byte of the text with the key at compile time, so the plain text never
/// reaches the program's data.
consteval std::array<unsigned char, hidden_length> scramble(const char (&text)[hidden_length + 1]) {
  std::array<unsigned char, hidden_length> stored{};
  for (std::size_t i = 0; i < hidden_length; ++i) {
    stored[i] = static_cast<unsigned char>(static_cast<unsigned char>(text[i]) ^ hidden_key);
  }
  return stored;
}

constexpr std::array<unsigned char, hidden_length> hidden_stored =
    scramble("Files spread over many disks are still one set. Label every disk!");

/// The character at `index`, or NUL past the end, so a short argument simply matches nothing.
char char_at(std::string_view text, std::size_t index) {
  return index < text.size() ? text[index] : '\0';
}

[[noreturn]] void show_usage() {
  dos::console_write(usage);
  dos::end_with_closing_message(dos::end_message);
}

[[noreturn]] void show_hidden_message() {
  dos::console_write(hidden_message());
  dos::exit_program(99);
}

bool asks_for_help(std::string_view argument) {
  // Only two characters count, so "/help" asks for help too, while a lone "/" does not; an empty
  // argument gives an empty start and matches nothing.
  const std::string_view start = argument.substr(0, 2);
  return start == "/H" || start == "/h" || start == "/?";
}

/// Drive 1 is A; any other first character gives what the arithmetic gives.
int drive_number(std::string_view destination) {
  const auto letter = static_cast<unsigned char>(char_at(destination, 0));
  // Clearing bit 0x20 makes both cases equal: 'a' (97) and 'A' (65) both give 65 - 64 = 1. A digit
  // goes negative: '1' (49) becomes 17 - 64 = -47.
  return (letter & ~0x20) - 64;
}

/// Another run writing the same drive would overfill its disks and overwrite its index, so a
/// run stops before it changes anything.
void claim_destination_drive(std::string_view destination) {
  const char letter = dos::upper_case(char_at(destination, 0));
  const dos::DriveClaim claim = dos::claim_drive(letter);
  const std::string drive = std::string("dspan: drive ") + letter + ":";
  if (claim.outcome == dos::DriveClaim::Outcome::in_use)
    dos::end_with_error_report(drive + " is in use by another run of dspan");
  if (claim.outcome == dos::DriveClaim::Outcome::failed)
    dos::end_with_error_report(drive + " cannot be claimed for this run: " + claim.reason);
}

}  // namespace

std::string_view usage_text() {
  return usage;
}

std::span<const unsigned char> hidden_message_stored() {
  return hidden_stored;
}

// A second XOR with the same key restores each byte: 'F' is 0x46, stored as 0xE3, and 0xE3 ^ 0xA5
// is 0x46 again.
std::string hidden_message() {
  std::string text;
  text.reserve(hidden_stored.size());
  for (unsigned char byte : hidden_stored) {
    text.push_back(static_cast<char>(byte ^ hidden_key));
  }
  return text;
}

void run_command_line(SessionState& state) {
  state.moved = MoveCounters{};
  state.resume_disk = 1;
  const std::vector<std::string>& arguments = state.arguments;
  if (arguments.empty()) {
    show_usage();
  }
  const std::string_view mode = arguments[0];
  const char mode_letter = char_at(mode, 0);
  if (mode_letter == '*') {
    show_hidden_message();
  }
  if (asks_for_help(mode)) {
    show_usage();
  }
  if (arguments.size() >= 2) {
    state.new_set = !(mode_letter == 'U' || mode_letter == 'u');
    state.run.destination = arguments[1];
    state.run.drive = drive_number(state.run.destination);
    if (char_at(state.run.destination, 1) != ':') {
      dos::end_with_closing_message("/DSPAN: Destination MUST contain drive info");
    }
    const bool log_mode = mode_letter == 'L' || mode_letter == 'l';
    if (log_mode || arguments.size() >= 3) {
      dos::check_drive_named(char_at(state.run.destination, 0));
      claim_destination_drive(state.run.destination);
      // Found only when the first copy is made, the tree of its directories would be left.
      if (!dos::host_can_name_files_in(state.run.destination))
        dos::end_with_error_report("dspan: the destination is longer than the host can name (" +
                                   std::to_string(state.run.destination.size()) + " characters)");
    }
    window_open(state.run.window, window_title);
    if (log_mode) {
      run_log_mode(state.run);
    }
  }
  if (arguments.size() < 3) {
    dos::end_with_closing_message("/DSPAN: Not enough arguments");
  }
  run_session(state);
}
