#pragma once
// vCard, the address card format of RFC 6350 (4.0), RFC 2426 (3.0) and the
// older 2.1. The reader takes all three: folded lines are unfolded (2.1 keeps
// the blank that starts the continuation, later versions drop it),
// quoted-printable values are decoded with their soft line breaks, text
// escapes are undone, and a grouped property ("item1.EMAIL") counts as the
// property itself. Of a card it takes FN (else the name from N), the first
// TEL of each type (HOME private, WORK office, CELL mobile; a TEL without
// these types fills a place still free, in that order; a "tel:" URI is
// taken without its prefix), the first EMAIL and NOTE; other properties are
// ignored. Cards are numbered from 1 in the order they begin.
//
// The writer writes version 3.0 with CRLF line ends, text values escaped and
// lines folded at 75 bytes, never inside a character.

#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_entry.h"

namespace exchange {

// REQUIRES: `text` is the whole file. Reads only inside it, whatever it holds.
ReadResult VcardRead(std::string_view text);

// One card per entry. A name "Last, First" gives N:Last;First;;; any other
// name is the family name.
std::string VcardWrite(const std::vector<Entry>& entries);

}  // namespace exchange
