/*
 * Checks the arguments, finds the medium declared for the destination's drive, gathers the files
 * into a scratch list and makes a table of them, then lets the filling loop place them on
 * simulated disks. The index is placed after the filling, since it goes on the last disk or the
 * one after it, and only then is the text made. Errors found on the way end the run early;
 * run_plan_program catches the dos::ProgramEnd that reaches it and returns the exit status.
 */
#include "plan/plan_command.h"

#include <new>
#include <optional>

#include "dos/disk/image_media.h"
#include "dos/disk/media_settings.h"
#include "dos/disk/paths.h"
#include "dos/program_end.h"
#include "dos/screen/console_output.h"
#include "fill/assign.h"
#include "fill/disk_numbering.h"
#include "fill/table_order.h"
#include "plan/plan_report.h"
#include "plan/simulated_disks.h"
#include "table/file_table.h"
#include "table/gather.h"
#include "table/index_file.h"
#include "table/left_out.h"

namespace {

constexpr std::string_view usage =
    "BelTor DSPAN Plan\n"
    "\n"
    "DSPAN-PLAN [-v] destination file file file....\n"
    "WHERE: -v          = a line for every file too\n"
    "       destination = drive and directory of the set...MUST include drive\n"
    "                     ex: A: or A:\\SAVE\n"
    "       file        = filespec of the files to plan...may contain wildcards\n"
    "                     ex: C:\\TEMP\\*.*\n"
    "\n"
    "Gathers the files as DSPAN does and fills empty disks of the medium declared\n"
    "for the drive (DSPAN_DRIVE_x_SIZE) as mode N would: a line for each disk, the\n"
    "files left out and the totals. No disk is asked for and nothing is written.\n"
    "Exit status 0 when every file has a disk, 1 when some are left out.\n";

// Of an argument that starts with a slash only two characters count, so "/HELP" asks for help as
// "/H" does; "-h" and "--help" must match whole.
bool asks_for_help(std::string_view argument) {
  const std::string_view start = argument.substr(0, 2);
  return start == "/H" || start == "/h" || start == "/?" || argument == "-h" ||
         argument == "--help";
}

[[noreturn]] void report_error(std::string_view what) {
  dos::end_with_error_report(dos::named_report(what));
}

struct PlanArguments {
  bool every_file = false;
  std::string destination;
  std::vector<std::string> specifications;
};

PlanArguments checked_arguments(const std::vector<std::string>& arguments) {
  if (arguments.empty() || asks_for_help(arguments.front())) {
    dos::console_write(usage);
    dos::exit_program(0);
  }
  PlanArguments checked;
  std::size_t first = 0;
  if (arguments.front() == "-v") {
    checked.every_file = true;
    first = 1;
  }
  // With "-v" `first` is 1 and three arguments are needed, without it two: a destination and at
  // least one specification.
  if (arguments.size() < first + 2)
    report_error("not enough arguments; with none, the usage is shown");
  checked.destination = arguments[first];
  // The size is tested first, so an empty or one-character destination is refused before its
  // second character is read. The caller relies on this when it takes the first character as the
  // drive letter.
  if (checked.destination.size() < 2 || checked.destination[1] != ':')
    report_error("the destination " + checked.destination +
                 " MUST contain drive info, as A: or A:\\SAVE");
  checked.specifications.assign(arguments.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                                arguments.end());
  return checked;
}

// The declared size is looked up first, and an image's own format only when there is none; with
// neither, the run ends here.
dos::MediumFormat declared_medium(char letter) {
  dos::check_image_agrees_with_size(letter);
  std::optional<dos::MediumFormat> medium = dos::simulated_medium(letter);
  // An image or device is planned on as its own filesystem lays it out.
  if (!medium)
    medium = dos::image_medium(letter);
  if (!medium) {
    const std::string variable = std::string("DSPAN_DRIVE_") + letter + "_SIZE";
    report_error(std::string("drive ") + letter +
                 ": has no declared size, so there is nothing to plan on: set " + variable +
                 " to a size (as 1440K) or a floppy format (fd360, fd720, fd1200, "
                 "fd1440, fd2880)");
  }
  return *medium;
}

/// The reports of the files left out, without the program's name before them.
std::vector<std::string> left_out_lines() {
  // The report of an empty text is the bare prefix, so its length is what is cut from each report;
  // a report without the prefix is kept whole.
  const std::string named = dos::named_report("");
  std::vector<std::string> lines;
  for (const std::string& report : left_out_reports())
    lines.push_back(report.starts_with(named) ? report.substr(named.size()) : report);
  return lines;
}

}  // namespace

void run_plan_command(const std::vector<std::string>& arguments, RunContext& run) {
  const PlanArguments checked = checked_arguments(arguments);
  run.destination = checked.destination;
  // The letter is put in upper case, so "a:" and "A:" lead to the same setting.
  const dos::MediumFormat medium = declared_medium(dos::upper_case(run.destination[0]));

  ScratchFile scratch;
  const std::vector<std::string> gave_nothing =
      gather_files(checked.specifications, run, scratch, nullptr);
  // What the specifications failed to give is used here only when no file at all was gathered.
  if (scratch.count() == 0) {
    const std::string report = nothing_gathered_report(gave_nothing);
    // The report's own start, up to the first ": ", is cut, as report_error puts the program's
    // name in front again.
    report_error(report.substr(report.find(": ") + 2));
  }
  FileTable table = create_table_from_scratch(scratch);
  drop_duplicates(table);
  sort_by_size(table);

  SimulatedDisks disks(medium, run.destination);
  DiskNumbering numbering;
  MoveCounters moved;
  fill_disks(table, numbering, moved, run.window, disks);
  // Dropped entries count here too, as they do for the run: one line per record.
  const int index_disk = disks.place_index(std::uint64_t{table.size()} * index_line_bytes);

  // Read after the filling, so that reports made up to then are in the plan; they also decide the
  // exit status.
  const std::vector<std::string> left_out = left_out_lines();
  dos::console_write(plan_text({table, disks, index_disk, left_out, checked.every_file}));
  dos::exit_program(left_out.empty() ? 0 : 1);
}

int run_plan_program(const std::vector<std::string>& arguments, RunContext& run) {
  try {
    // The name is set before anything else, because the reports that follow begin with it.
    dos::set_program_name(plan_program.name);
    dos::check_media_settings();
    run_plan_command(arguments, run);
  } catch (const dos::ProgramEnd& end) {
    return dos::finish_program(end);
  } catch (const std::bad_alloc&) {
    // Ends with status 1, the same as a plan that leaves files out.
    return dos::finish_program({dos::ProgramEnd::Kind::error_report,
                                std::string(plan_program.name) + ": out of memory", 1});
  }
}
