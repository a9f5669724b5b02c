#pragma once
// Large blocks of memory that a program fills at once (the row images of a
// table loaded whole): the host is asked to back them with large pages, so
// that filling them takes a few page faults instead of one per 4 KiB.

#include <cstddef>

namespace host {

// A hint only: the part of the block that whole large pages cover is
// advised, nothing else changes.
void AdviseLargePages(void* block, size_t size);

}  // namespace host
