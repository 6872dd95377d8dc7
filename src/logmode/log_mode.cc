#include "logmode/log_mode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/prompt.h"
#include "console/text_fields.h"
#include "disks/numbered_requests.h"
#include "disks/right_disk.h"
#include "disks/set_disks.h"
#include "dos/disk/find.h"
#include "dos/disk/medium_identity.h"
#include "dos/disk/output_file.h"
#include "dos/program_end.h"
#include "dos/screen/console_output.h"
#include "logmode/log_entry.h"
#include "table/file_table.h"
#include "table/index_file.h"
#include "table/left_out.h"

namespace {

void show_opening(Window& window) {
  const std::string text = padded("LOG mode selected", window_line_width) +
                           padded(" This mode will ask for disks to be", window_line_width) +
                           padded(" read and will recreate a DSPAN.$$$", window_line_width) +
                           " file on the last disk";
  window_message(window, text);
  window_message(window, "");
}

/// What one disk in the drive gives: its entries as log mode treats them, and what it lists.
struct DiskReading {
  std::vector<std::pair<std::string, LogEntry>> entries;  ///< each with its file's name
  KnownFiles listing;  ///< the listed files, with their sizes and dates
};

/// Reads the disk now in the drive as disk `disk`, in the order the search returns the files.
DiskReading read_disk(const std::string& search_path, int disk) {
  DiskReading reading;
  dos::FindRecord found;
  for (dos::Status result = dos::find_first(search_path, found); result.ok();
       result = dos::find_next(found)) {
    LogEntry entry = log_entry(found, disk);
    if (entry.kind == LogEntry::Kind::skipped)
      continue;
    if (entry.kind == LogEntry::Kind::listed)
      reading.listing.insert_or_assign(
          found.name, KnownFile{static_cast<std::int32_t>(found.size), found.date, found.time});
    reading.entries.emplace_back(found.name, std::move(entry));
  }
  return reading;
}

/// Puts the disk's index lines in `log` and shows them.
void list_disk(DiskReading& reading, std::vector<std::string>& log, Window& window) {
  for (auto& [name, entry] : reading.entries) {
    if (entry.kind == LogEntry::Kind::left_out) {
      report_left_out(window, left_out_message(name, entry.reason), entry.report);
      continue;
    }
    // Mode U refuses an index of more lines than a table holds; none is better than that.
    if (log.size() >= max_records)
      dos::end_with_error_report(
          "dspan: more than 32767 files for one disk set; no index was written");
    log.push_back(std::move(entry.index_line));
    window_message(window, entry.window_text);
  }
}

std::string read_already_text(int disk) {
  return padded("This disk was read as disk " + number_field(disk, 3), window_line_width);
}

/// Asks for disk `disk` to be read, or Escape to end. No disk past 999 can be numbered in the
/// index: there only Escape goes on, to write the index; any other key ends the run.
int ask_for_log_disk(Window& window, char letter, int disk) {
  // A numbered drive reads every disk its pattern has, and ends at the first it has not, with
  // the last disk read in the drive for the index.
  if (dos::is_numbered_drive(letter)) {
    // With no disk 1 there is nothing to read and no disk to take the index.
    if (disk == 1 && !dos::numbered_disk_exists(letter, disk))
      dos::end_with_error_report(
          dos::named_report(numbered_disk_named(letter, 1) + " is not there: there is no set"));
    if (disk > max_set_disk || !dos::numbered_disk_exists(letter, disk))
      return escape_key;
    insert_numbered_disk(window, letter, disk, dos::MissingDisk::left_out, true);
    return 0;
  }
  if (disk <= max_set_disk)
    return ask_for_disk_or_end(window, disk);
  const int key = window_prompt(
      window, padded("A set has no disk after 999.", window_line_width) + "Press <ESCAPE> to end.");
  if (key != escape_key)
    dos::end_with_error_report("dspan: a set has at most 999 disks; no index was written");
  return key;
}

/// Writes `log` as the index on the disk in the drive. With no line the file is only opened and
/// closed: a missing index is created empty, an existing one is left as it was.
void write_log_index(std::string_view destination, const std::vector<std::string>& log) {
  const std::string path = index_path(destination);
  dos::OutputFile index;
  if (!index.open(path).ok()) {
    dos::end_with_error_report("dspan: cannot create the index " + path);
  }
  for (const std::string& line : log) {
    if (!index.write(line + "\r\n")) {
      dos::end_with_error_report("dspan: cannot write the index " + path +
                                 " (disk full or write-protected)");
    }
  }
  if (!index.close().ok()) {
    dos::end_with_error_report("dspan: cannot close the index " + path);
  }
}

}  // namespace

void run_log_mode(RunContext& run) {
  Window& window = run.window;
  show_opening(window);
  // The lines wait here: the disk that takes the index is known only at Escape.
  std::vector<std::string> log;
  SetDisks listed;
  const std::string search_path = run.destination + "\\*.*";
  int disk = 1;
  const char letter = run.destination.front();
  for (int key = ask_for_log_disk(window, letter, disk); key != escape_key;) {
    const std::optional<dos::MediumIdentity> medium = dos::medium_in_drive(run.drive);
    DiskReading reading = read_disk(search_path, disk);
    // The same disk left in the drive is asked for again under the same number.
    if (const int already = disk_listed_already(listed, medium, reading.listing); already != 0) {
      if (dos::is_numbered_drive(letter))
        dos::end_with_error_report(
            dos::named_report(numbered_disk_named(letter, disk) + " was read as disk " +
                              std::to_string(already) + " already; no index was written"));
      key = ask_for_disk_or_end(window, disk, read_already_text(already));
      continue;
    }
    list_disk(reading, log, window);
    if (medium)
      listed.note_medium(disk, *medium);
    for (const auto& [name, file] : reading.listing)
      listed.note_file(disk, name, file);
    ++disk;
    key = ask_for_log_disk(window, letter, disk);
  }
  write_log_index(run.destination, log);
  dos::end_with_closing_message("/DSPAN: $END");
}
