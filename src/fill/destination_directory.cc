/*
 * Tries to make the directory on one disk after another until an attempt succeeds or the drive
 * proves invalid. Each other failure is turned into a sentence for the window, followed by a
 * prompt to change disks and a fresh judgement of the disk.
 */
#include "fill/destination_directory.h"

#include <string>
#include <string_view>

#include "console/composed_message.h"
#include "console/prompt.h"
#include "dos/disk/directories.h"
#include "dos/disk/find.h"
#include "dos/program_end.h"

namespace {

/// Why the disk in the drive cannot take the directory, in the window's words.
std::string_view refusal(dos::Status error) {
  // The default keeps an unforeseen error in the same ask-again loop. An invalid drive never gets
  // this far, as the caller returns on it first.
  switch (error.code) {
    case dos::error::write_protect:
      return "the disk is write-protected.";
    case dos::error::file_exists:
      return "another file holds its name.";
    case dos::error::disk_full:
      return "the disk is full.";
    case dos::error::access_denied:
      return "access is denied.";
    default:
      return "the disk refuses it.";
  }
}

// Skips a leading drive, then looks for any character but slashes and dots: "A:\" and "A:.." give
// false, while "A:\SET" leaves "\SET" and gives true at the S.
bool names_a_directory(std::string_view destination) {
  const std::string_view below_drive =
      destination.size() >= 2 && destination[1] == ':' ? destination.substr(2) : destination;
  return below_drive.find_first_not_of("\\/.") != std::string_view::npos;
}

}  // namespace

void make_destination_directory(RunContext& run, int disk) {
  const std::string_view destination = run.destination;
  if (!names_a_directory(destination))
    return;
  for (;;) {
    const dos::Status error = dos::make_directories(destination);
    // A drive with no disk is asked for again by the free-space measure that follows.
    if (error.ok() || error == dos::error::invalid_drive)
      return;
    show_composed(run.window, ComposedMessage()
                                  .words("Cannot create the directory")
                                  .name(destination)
                                  .words("on this disk: " + std::string(refusal(error))));
    const std::string drive(destination.substr(0, 2));
    const ComposedMessage request = ComposedMessage()
                                        .words("Insert another disk in drive " + drive)
                                        .words("Press <ESCAPE> to end, or");
    // Any key but Escape leads to another attempt.
    if (window_prompt(run.window, request.text()) == escape_key)
      dos::end_by_user();
    run.disks().judge_again(disk);
  }
}
