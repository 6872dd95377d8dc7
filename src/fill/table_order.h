#ifndef DSPAN_FILL_TABLE_ORDER_H_
#define DSPAN_FILL_TABLE_ORDER_H_

#include <cstddef>

#include "table/file_table.h"

/// Of two records with the same significant name the later is dropped (size 0).
void drop_duplicates(FileTable& table);

/// The exchange sort by size, largest first; the order ties get is the procedure's own.
void sort_by_size(FileTable& table);

/// Moves the record at `position` of a table ordered by size, whose size has just changed, to
/// its place in that order; returns where it now stands.
std::size_t move_to_its_place(FileTable& table, std::size_t position);

#endif  // DSPAN_FILL_TABLE_ORDER_H_
