// Copying one gathered file to the disk in the destination drive.

#include "fill/copy.h"

#include <algorithm>

#include <cstdint>
#include <optional>
#include <string>

#include "console/composed_message.h"
#include "console/copy_progress.h"
#include "dos/disk/files.h"
#include "dos/disk/find.h"
#include "dos/disk/source_file.h"
#include "dos/disk/target.h"
#include "dos/program_end.h"
#include "dos/screen/console_output.h"
#include "fill/copy_plan.h"
#include "fill/source_look.h"
#include "table/bare_name.h"

namespace {

std::string target_path(std::string_view destination, std::string_view name) {
  std::string target;
  target.reserve(destination.size() + 1 + name.size());
  target += destination;
  target += '\\';
  target += name;
  return target;
}

/// Writes one pass in pieces; false as soon as a piece does not go out whole (a full disk).
bool write_pass(std::span<const std::byte> chunk, CopyProgress& progress) {
  std::size_t position = 0;
  for (const std::size_t piece : copy_pieces(chunk.size())) {
    if (dos::target_write(chunk.subspan(position, piece)) != piece)
      return false;
    position += piece;
    progress.advance(piece);
  }
  return true;
}

/// A source that cannot be read ends the run; what was written of it must not stay on the disk.
[[noreturn]] void fail_on_source(std::string_view report) {
  dos::target_discard();
  dos::end_with_error_report(report);
}

/// True when the copy on the disk has the size the record was gathered with.
bool copy_is_whole(std::string_view target, std::int32_t size) {
  const std::optional<dos::FindRecord> found = dos::find_entry(target);
  return found && static_cast<std::int64_t>(found->size) == size;
}

/// How one copy of the source ended.
enum class Outcome {
  named,           ///< the copy is whole under its name
  in_place,        ///< the source itself, as its record knows it, stands in the copy's place
  not_written,     ///< the copy could not be made or written whole; nothing of it is left
  source_changed,  ///< the source is not what its record was; nothing of the copy is left
  no_entry_left,   ///< the directory has no entry left for the copy; nothing of it is left
};

/// How a target that could not be made or named failed: a full directory, or anything else.
Outcome target_refused(dos::Status refusal) {
  return refusal == dos::error::no_directory_entry ? Outcome::no_entry_left : Outcome::not_written;
}

/// The record takes the source as it is now; what was written of the copy is removed.
Outcome changed_under_the_copy(const dos::SourceFile& input, FileRecord& record) {
  dos::target_discard();
  const std::optional<dos::SourceLook> now = input.look_now();
  return now && take_look(record, *now) ? Outcome::source_changed : Outcome::not_written;
}

/// Copies `source` (whose bare name is `name`) to `target`.
Outcome copy_once(FileRecord& record, std::string_view source, std::string_view name,
                  std::string_view target, std::span<std::byte> buffer, Window& window) {
  dos::SourceFile input;
  if (!input.open(source).ok())
    fail_on_source("dspan: cannot open the source " + std::string(source));
  const dos::SourceLook opened = input.look_at_open();
  // The very file at the copy's name is the copy only when it is what the record lists.
  if (dos::target_is_open_source(target)) {
    if (!record_matches(record, opened))
      return Outcome::not_written;
    show_long_text(window, source);
    return Outcome::in_place;
  }
  if (!record_matches(record, opened))
    return take_look(record, opened) ? Outcome::source_changed : Outcome::not_written;

  show_long_text(window, source);
  // Gone from the screen again however this copy ends.
  CopyProgress progress(window, name, static_cast<std::uint64_t>(std::max(record.size, 0)));
  // A target that cannot be created is written to no further; the check reports it.
  if (const dos::Status opened_target = dos::target_open(target); !opened_target.ok())
    return target_refused(opened_target);
  for (const std::size_t pass : copy_passes(record.size, buffer.size())) {
    // What the disk copies on its own needs no buffer; the rest of the pass goes through it.
    const std::size_t copied = dos::target_copy_from(input, pass);
    if (copied > 0)
      progress.advance(copied);
    const std::size_t chunk = pass - copied;
    if (chunk == 0)
      continue;
    if (!input.read_exact(buffer.first(chunk))) {
      // Cut while it was read; anything else that stops the reading ends the run.
      if (input.changed_since_open())
        return changed_under_the_copy(input, record);
      fail_on_source("dspan: cannot read all " + std::to_string(record.size) +
                     " bytes of the source " + std::string(source));
    }
    // A short copy never takes its name.
    if (!write_pass(buffer.first(chunk), progress)) {
      dos::target_discard();
      return Outcome::not_written;
    }
  }
  if (input.changed_since_open())
    return changed_under_the_copy(input, record);
  // What a full disk refuses may show only when the last of the copy is flushed at the close.
  // A real FAT disk may find its root full only when the finished copy takes its name.
  const dos::Status closed = dos::target_close(minute_of(record));
  if (!closed.ok())
    return target_refused(closed);
  return Outcome::named;
}

}  // namespace

void end_with_failed_copy(std::string_view source) {
  dos::console_line(std::string(source) + " FAILURE! System fault assumed");
  dos::end_with_closing_message("/DSPAN: Aborted!");
}

CopyOutcome copy_one_file(FileRecord& record, RunContext& run, std::span<std::byte> buffer) {
  // The record's name stays as it is while it is copied, even when its size and minute change.
  const std::string_view source = significant_name(record);
  const std::string_view name = bare_name(source);
  const std::string target = target_path(run.destination, name);

  const Outcome outcome = copy_once(record, source, name, target, buffer, run.window);
  if (outcome == Outcome::source_changed)
    return CopyOutcome::source_changed;
  // As on a full disk: this disk takes nothing more, and the file goes on the next one.
  if (outcome == Outcome::no_entry_left)
    return CopyOutcome::no_entry_left;

  // A target that could not be written is a failed copy, even when an older file of the same
  // size stands in its place (a write-protected disk of an earlier set). A copy that took its
  // name took every byte of the record's size; the source in the copy's place is looked at.
  const bool whole = (outcome == Outcome::named && record.size >= 0) ||
                     (outcome == Outcome::in_place && copy_is_whole(target, record.size));
  if (!whole) {
    // Only a copy that took its name is removed: an older file of that name is no copy of ours.
    // The run ends here either way, and no index will list what could not be removed.
    if (outcome == Outcome::named)
      static_cast<void>(dos::delete_file(target));
    end_with_failed_copy(source);
  }
  return CopyOutcome::copied;
}
