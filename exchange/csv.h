#pragma once
// Comma-separated values as RFC 4180 has them: records end in CRLF (a bare
// LF is taken too), a field that holds a comma, a quote or a line end is
// quoted, and a quote inside a quoted field is doubled. The first record is
// the header; the reader finds its columns by name (letter case ignored,
// "Handy" taken for "Mobile", other columns ignored) and needs "Name". A
// UTF-8 byte order mark before the header is skipped; blank lines are no
// records. Entries are numbered by the line their record starts on.

#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_entry.h"

namespace exchange {

// REQUIRES: `text` is the whole file. Reads only inside it, whatever it holds.
ReadResult CsvRead(std::string_view text);

// The header "Name,Private,Office,Mobile,Email,Comment" and one record per
// entry, in UTF-8 with CRLF line ends.
std::string CsvWrite(const std::vector<Entry>& entries);

}  // namespace exchange
