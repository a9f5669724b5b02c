#pragma once
// Directories of many entries for the phone book's benchmarks: names made
// of common surnames and first names, so that name parts match often.

#include <string>
#include <vector>

#include "tables/telnr_record.h"

// count entries with distinct names and identifiers, the same for every run.
std::vector<TELNRREC> GenerateEntries(int count);

// Writes a data group file holding the entries (and no password) as the
// phone book stores its directory; false when the file cannot be written.
// A section holds at most 99999 records (its count has five digits).
bool WriteGroupFile(const std::string& path, const std::vector<TELNRREC>& entries);
