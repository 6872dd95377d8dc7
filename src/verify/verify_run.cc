#include "verify/verify_run.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "companion/listed_check.h"
#include "companion/reports.h"
#include "companion/set_index.h"
#include "console/text_fields.h"
#include "dos/disk/find.h"
#include "dos/disk/paths.h"
#include "dos/program_end.h"
#include "table/file_table.h"
#include "table/gather.h"
#include "table/message_text.h"
#include "verify/source_compare.h"

namespace {

/// Each of the two files of a comparison is read in pieces of this size: small against the
/// host's read-ahead, so that the reading ahead of both files keeps in front of the reads (the
/// comparison took almost twice as long with pieces of 128 KiB).
constexpr std::size_t compare_piece = std::size_t{32} * 1024;

/// A gathered source and the index line of its copy.
struct SourceOfCopy {
  std::string path;
  // Points into the index's list of files, which must outlive this and must not be reordered or
  // grow.
  const IndexLine* copy = nullptr;
};

using SourcesByDisk = std::map<int, std::vector<SourceOfCopy>>;

// The parts are joined with nothing between them, so the extension has to bring its own dot for
// the result to match a name in the index.
std::string bare_name_of(std::string_view path) {
  const dos::PathParts parts = dos::split_path(path);
  return parts.base + parts.extension;
}

/// The gathered sources that have a copy in the set, by the disk of the copy; the others, and
/// those newer than their copies, reported.
SourcesByDisk gather_sources(std::span<const std::string> specifications, RunContext& run,
                             const SetIndex& index, Reports& reports) {
  SourcesByDisk sources;
  if (specifications.empty())
    return sources;
  ScratchFile scratch;
  std::size_t left_out = 0;
  const std::vector<std::string> gave_nothing =
      gather_files(specifications, run, scratch, nullptr, &left_out);
  // Gathering has reported on its own what it left out and what gave nothing.
  reports.count_reported_elsewhere(static_cast<int>(left_out + gave_nothing.size()));
  if (scratch.count() == 0)
    return sources;
  std::unordered_map<std::string_view, const IndexLine*> listed;
  for (const IndexLine& file : index.files)
    listed.try_emplace(file.name, &file);
  for (const FileRecord& record : create_table_from_scratch(scratch)) {
    const std::string path(significant_name(record));
    const auto copy = listed.find(bare_name_of(path));
    if (copy == listed.end()) {
      reports.report(path, "not in the set");
    } else if (minute_of(record) > minute_of(*copy->second)) {
      reports.report(path, "newer than its copy on disk " + std::to_string(copy->second->disk));
    } else {
      sources[copy->second->disk].push_back({path, copy->second});
    }
  }
  return sources;
}

/// "cannot be read: too many open files": a file that was not checked, and why.
std::string unreadable(dos::Status reason) {
  return "cannot be read: " + dos::status_words(reason);
}

/// Checks that every file listed on the disk in the drive is there as listed; the names found
/// missing are kept in `missing`.
void check_listed(std::string_view set, const std::vector<const IndexLine*>& listed,
                  VerifyCounts& counts, Reports& reports, std::set<std::string_view>& missing) {
  for (const IndexLine* file : listed) {
    const std::string path = set_path(set, file->name);
    const std::optional<dos::FindRecord> found = dos::find_entry(path);
    if (!found || (found->attribute & dos::attribute::directory) != 0) {
      reports.report(on_disk(set, file->name, file->disk), "missing");
      missing.insert(file->name);
      continue;
    }
    if (const std::string difference = listed_difference(*file, *found); !difference.empty()) {
      reports.report(on_disk(set, file->name, file->disk), difference);
      continue;
    }
    ++counts.as_listed;
  }
}

/// Reports every file in the set's directory on disk `disk` that the index does not list there.
void check_unlisted(std::string_view set, int disk, const std::vector<const IndexLine*>& listed,
                    Reports& reports) {
  std::set<std::string_view> names;
  for (const IndexLine* file : listed)
    names.insert(file->name);
  const std::string search = set_path(set, "*.*");
  dos::FindRecord found;
  dos::Status result = dos::find_first(search, found);
  // An empty or missing directory holds nothing unlisted; one that cannot be read is unchecked.
  if (!result.ok() && result != dos::error::file_not_found &&
      result != dos::error::path_not_found && result != dos::error::no_more_files)
    reports.report(on_disk(set, "", disk), unreadable(result));
  for (; result.ok(); result = dos::find_next(found)) {
    constexpr std::uint8_t not_files = dos::attribute::directory | dos::attribute::volume_label;
    if ((found.attribute & not_files) != 0 || is_set_own_file(found.name) ||
        names.contains(found.name))
      continue;
    reports.report(on_disk(set, found.name, disk), "not listed in the index");
  }
}

void compare_sources(std::string_view set, const std::vector<SourceOfCopy>& sources,
                     const std::set<std::string_view>& missing, CompareBuffers buffers,
                     VerifyCounts& counts, Reports& reports) {
  for (const SourceOfCopy& source : sources) {
    const std::string copy = set_path(set, source.copy->name);
    const Comparison comparison = compare_with_copy(source.path, copy, buffers);
    switch (comparison.result) {
      case Comparison::Result::same:
        ++counts.compared;
        break;
      case Comparison::Result::differs:
        reports.report(source.path, "differs from its copy on disk " +
                                        std::to_string(source.copy->disk) + " at byte " +
                                        std::to_string(comparison.first_difference));
        break;
      case Comparison::Result::source_unreadable:
        reports.report(source.path, unreadable(comparison.reason));
        break;
      case Comparison::Result::copy_unreadable:
        // A copy that is not there has been reported missing already.
        if (!missing.contains(source.copy->name))
          reports.report(on_disk(set, source.copy->name, source.copy->disk),
                         unreadable(comparison.reason));
        break;
    }
  }
}

[[noreturn]] void end_verify(const Companion& program, Window& window, const VerifyCounts& counts,
                             const Reports& reports) {
  // The empty message sets the summary apart from the lines for the disks.
  window_message(window, "");
  window_message(window, verify_summary(counts, reports.count()));
  // Ends the run by an exception, which is how this function keeps its promise not to return. The
  // status is 0 only if nothing was reported.
  throw dos::ProgramEnd{dos::ProgramEnd::Kind::closing_message,
                        std::string(program.closing) + ": $End",
                        reports.count() > 0 ? reported_status : 0};
}

}  // namespace

// The text has no line breaks: each part but the last is padded to the full window line, so that
// the next one starts on a line of its own.
std::string verify_summary(const VerifyCounts& counts, int reports) {
  return padded(number_field(counts.listed, 10) + " files listed on " +
                    number_field(counts.disks, 3) + " disks.",
                window_line_width) +
         padded(number_field(counts.as_listed, 10) + " found as listed.", window_line_width) +
         padded(number_field(counts.compared, 10) + " sources the same.", window_line_width) +
         number_field(reports, 10) + " reported.";
}

void run_verify(const Companion& program, RunContext& run,
                std::span<const std::string> specifications) {
  take_set_disks(run);
  Window& window = run.window;
  const std::string_view set = run.destination;
  Reports reports(program, window);
  const SetIndex index = read_set_index(program, run);
  const SourcesByDisk sources = gather_sources(specifications, run, index, reports);
  const FilesByDisk listed = files_by_disk(index.files);
  const auto source_bytes = std::make_unique<std::byte[]>(compare_piece);
  const auto copy_bytes = std::make_unique<std::byte[]>(compare_piece);
  const CompareBuffers buffers{{source_bytes.get(), compare_piece},
                               {copy_bytes.get(), compare_piece}};

  VerifyCounts counts;
  counts.listed = static_cast<int>(index.files.size());
  static const std::vector<const IndexLine*> none;
  static const std::vector<SourceOfCopy> no_sources;
  for (int disk = 1; disk <= index.last_disk; ++disk) {
    const auto on_this = listed.find(disk);
    const std::vector<const IndexLine*>& files = on_this == listed.end() ? none : on_this->second;
    run.disks().ask_for(disk);
    ++counts.disks;
    const int reported_before = reports.count();
    std::set<std::string_view> missing;
    check_listed(set, files, counts, reports, missing);
    check_unlisted(set, disk, files, reports);
    const auto compared = sources.find(disk);
    compare_sources(set, compared == sources.end() ? no_sources : compared->second, missing,
                    buffers, counts, reports);
    show_message(window, "Disk " + number_field(disk, 3) + ": " +
                             number_field(static_cast<std::int64_t>(files.size()), 5) + " files, " +
                             number_field(reports.count() - reported_before, 3) + " reported");
  }
  end_verify(program, window, counts, reports);
}
