#ifndef DSPAN_COMPANION_LISTED_CHECK_H_
#define DSPAN_COMPANION_LISTED_CHECK_H_

#include <string>
#include <string_view>

#include "dos/disk/dates.h"
#include "dos/disk/find.h"
#include "table/index_file.h"

/// How the file found on its disk differs from its index line: its size, or its date and time
/// to the minute. Empty when it is as the index lists it.
std::string listed_difference(const IndexLine& listed, const dos::FindRecord& found);

/// A date and minute as "1992-08-27 09:05".
std::string minute_text(const dos::Minute& minute);

/// Whether `name` in the set's directory is no file of the set but the set's own: its index, or
/// a copy dspan left unfinished.
bool is_set_own_file(std::string_view name);

#endif  // DSPAN_COMPANION_LISTED_CHECK_H_
