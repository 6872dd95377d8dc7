#include "dos/disk/output_file.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "dos/host/disk_interface.h"
#include "dos/host/drive_mapping.h"
#include "dos/host/host_errors.h"
#include "dos/host/whole_file.h"
#include "dos/host/written_media.h"

namespace dos {

namespace {

bool regular_file_at(const std::string& host_path) {
  const std::optional<FileStatus> held = disks().status(host_path, Links::not_followed);
  return held && held->is_regular();
}

}  // namespace

OutputFile::OutputFile() : file_(std::make_unique<WholeFile>()) {}

OutputFile::~OutputFile() = default;

Status OutputFile::open(std::string_view path) {
  if (file_->is_open()) {
    file_->discard();
  }
  written_ = false;
  failed_ = false;
  const PathToChange host = host_path_to_change(path);
  if (!host.status.ok()) {
    return host.status;
  }
  return file_->create(host.host);
}

bool OutputFile::write(std::string_view bytes) {
  if (!file_->is_open() || failed_) {
    return false;
  }
  written_ = true;
  // A disk that has no room for all of it takes what fits, as a full disk does.
  const std::size_t written = write_fully(file_->fd(), bytes);
  failed_ = written != bytes.size();
  return !failed_;
}

Status OutputFile::close() {
  if (!file_->is_open()) {
    return {};
  }
  // Nothing written: an older file of the name is left as it was.
  if (!written_ && regular_file_at(file_->path())) {
    file_->discard();
    return {};
  }
  // The index takes its name only once it and every copy it may name are on the medium, so
  // that not even a power cut leaves an index naming a copy that is not whole.
  Status status = failed_ ? Status{error::disk_full} : Status{};
  failure_reason_.clear();
  if (status.ok()) {
    if (const std::optional<SyncFailure> unsynced = sync_written_drives()) {
      failure_reason_ = unsynced->reason;
      status = error_of_failed_creation(EIO, file_->path());
    } else if (disks().sync_data(file_->fd()) != 0) {
      failure_reason_ = std::strerror(errno);
      status = error_of_failed_creation(errno, file_->path());
    } else {
      status = file_->finish();
    }
  }
  if (!status.ok()) {
    file_->discard();
  }
  return status;
}

}  // namespace dos
