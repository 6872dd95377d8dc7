#ifndef DSPAN_PLAN_PLAN_REPORT_H_
#define DSPAN_PLAN_PLAN_REPORT_H_

#include <span>
#include <string>

#include "plan/simulated_disks.h"
#include "table/file_table.h"

/// What a plan of the set shows, and how much of it.
struct PlanFigures {
  const FileTable& table;  ///< every record with the disk the filling gave it
  const SimulatedDisks& disks;
  int index_disk;
  std::span<const std::string> left_out;  ///< "left out NAME: reason", in order
  bool every_file = false;                ///< a line for each file too
};

/// The plan as plain text, a line for each disk (and each file), the files left out and the
/// totals.
std::string plan_text(const PlanFigures& plan);

#endif  // DSPAN_PLAN_PLAN_REPORT_H_
