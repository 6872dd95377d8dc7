#ifndef DSPAN_PLAN_SIMULATED_DISKS_H_
#define DSPAN_PLAN_SIMULATED_DISKS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/disk/blank_disk.h"
#include "dos/disk/media_settings.h"
#include "fill/filling_disks.h"

/// Empty disks of the drive's declared medium, put in one after the other and kept in figures:
/// the filling loop fills them as it would fill real ones, and nothing is written anywhere.
class SimulatedDisks : public FillingDisks {
 public:
  SimulatedDisks(const dos::MediumFormat& format, std::string_view destination)
      : format_(format), destination_(destination) {}

  std::uint32_t free_space(int disk) override { return at(disk).free_space(); }
  void insert(int disk) override;
  void prepare(int disk) override;
  CopyOutcome copy(FileRecord& record, int disk) override;

  /// Puts the index of `bytes` on the last disk, or on the next one when it does not fit there
  /// as a run writes it; returns the disk that holds it.
  int place_index(std::uint64_t bytes);

  /// The disks put in so far: 1 up to this count.
  int count() const { return static_cast<int>(disks_.size()); }
  /// Bytes free on disk `disk` as DOS counts them.
  std::uint32_t free_on(int disk) const {
    return disks_[static_cast<std::size_t>(disk - 1)].free_space();
  }

 private:
  dos::BlankDisk& at(int disk) { return disks_[static_cast<std::size_t>(disk - 1)]; }

  dos::MediumFormat format_;
  std::string destination_;
  std::vector<dos::BlankDisk> disks_;
  std::vector<int> files_;  ///< the files each disk took
};

#endif  // DSPAN_PLAN_SIMULATED_DISKS_H_
