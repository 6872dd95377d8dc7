/*
 * Builds the plan as one string and writes nothing itself. The records are first shared out into a
 * list for each disk, so that a disk's line can give its sums before the lines of its files. The
 * totals are added up from those same lists, so they cover just the files that have a disk.
 */
#include "plan/plan_report.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dos/screen/console_output.h"

namespace {

// Only a count of 1 takes `one`: "1 file", but "0 files" and "2 files".
std::string counted(std::int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

/// The records each disk holds, in the order the filling placed them.
std::vector<std::vector<const FileRecord*>> records_by_disk(const FileTable& table, int disks) {
  // One list more than there are disks, so a disk's number is its index; list 0 stays empty. The
  // pointers lead into `table`, which must stay unchanged while they are used.
  std::vector<std::vector<const FileRecord*>> by_disk(static_cast<std::size_t>(disks) + 1);
  for (const FileRecord& record : table)
    if (record.size != 0 && record.disk > 0 && record.disk <= disks)
      by_disk[static_cast<std::size_t>(record.disk)].push_back(&record);
  return by_disk;
}

// Files of 1000 and 500 bytes on disk 2 with 300 free give "disk 2: 2 files, 1500 bytes, 300 bytes
// free"; the index is named at the end but not counted in the files or bytes.
std::string disk_line(int disk, const std::vector<const FileRecord*>& records, std::uint32_t free,
                      bool index) {
  std::int64_t bytes = 0;
  for (const FileRecord* record : records)
    bytes += record->size;
  return "disk " + std::to_string(disk) + ": " +
         counted(static_cast<std::int64_t>(records.size()), "file", "files") + ", " +
         std::to_string(bytes) + " bytes, " + std::to_string(free) + " bytes free" +
         (index ? ", the index" : "") + "\n";
}

}  // namespace

std::string plan_text(const PlanFigures& plan) {
  const int disks = plan.disks.count();
  const auto by_disk = records_by_disk(plan.table, disks);
  std::string text;
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  for (int disk = 1; disk <= disks; ++disk) {
    const auto& records = by_disk[static_cast<std::size_t>(disk)];
    text += disk_line(disk, records, plan.disks.free_on(disk), disk == plan.index_disk);
    for (const FileRecord* record : records) {
      files += 1;
      bytes += record->size;
      if (plan.every_file)
        text += "file " + std::to_string(disk) + " " + dos::printable(significant_name(*record)) +
                " " + std::to_string(record->size) + "\n";
    }
  }
  for (const std::string& report : plan.left_out)
    text += dos::printable(report) + "\n";
  text += "total: " + counted(files, "file", "files") + ", " + std::to_string(bytes) +
          " bytes, on " + counted(disks, "disk", "disks") + "; " +
          counted(static_cast<std::int64_t>(plan.left_out.size()), "file", "files") + " left out\n";
  return text;
}
