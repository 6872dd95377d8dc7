/*
 * Shows each left-out file in the window and on standard error, and keeps its report and a running
 * count for the whole run.
 */
#include "table/left_out.h"

#include <string>
#include <vector>

#include "dos/program_end.h"
#include "dos/screen/console_output.h"

namespace {

int g_left_out = 0;
std::vector<std::string> g_reports;

std::string count_line(int files) {
  return dos::named_report(std::to_string(files) + (files == 1 ? " file" : " files") + " left out");
}

}  // namespace

ComposedMessage left_out_message(std::string_view name, std::string_view reason) {
  return ComposedMessage().words("Left out, " + std::string(reason) + ":").name(name);
}

void report_left_out(Window& window, const ComposedMessage& message, std::string_view report) {
  show_composed(window, message);
  dos::report_line(report);
  ++g_left_out;
  g_reports.emplace_back(report);
  // Set anew at each report with the count so far: "1 file left out", then "2 files left out".
  dos::set_closing_report(count_line(g_left_out));
}

void report_file_left_out(Window& window, std::string_view path, std::string_view reason) {
  report_left_out(window, left_out_message(path, reason),
                  dos::named_report("left out " + std::string(path) + ": " + std::string(reason)));
}

// A view of the live vector: fetch it again after a further report, which may move the strings.
std::span<const std::string> left_out_reports() {
  return g_reports;
}
