/*
 * Counts a finding and sends it to the window and to standard error, and builds path texts of the
 * kind such a finding names.
 */
#include "companion/reports.h"

#include "console/composed_message.h"
#include "dos/screen/console_output.h"

void Reports::report(std::string_view subject, std::string_view what) {
  ++count_;
  // The subject goes in through name(), since words() would collapse runs of blanks in a path.
  show_composed(window_, ComposedMessage().name(subject).words(what));
  dos::report_line(std::string(program_.name) + ": " + std::string(subject) + ": " +
                   std::string(what));
}

std::string set_path(std::string_view set, std::string_view name) {
  return std::string(set) + '\\' + std::string(name);
}

std::string on_disk(std::string_view set, std::string_view name, int disk) {
  return set_path(set, name) + " on disk " + std::to_string(disk);
}
