#pragma once
// The same directory as a datafile of Debian's abook, the yardstick the job
// benchmark compares the phone book with.

#include <string>
#include <vector>

#include "tables/telnr_record.h"

// abook's native format: a [format] section, then one numbered section per
// entry with its name, e-mail address, phone numbers and notes.
bool WriteAbookFile(const std::string& path, const std::vector<TELNRREC>& entries);
