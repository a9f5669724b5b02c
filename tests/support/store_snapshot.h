#pragma once
// Whole-state pictures of a table's row store for tests that must show a
// store is exactly as it was (after a rollback, say), and a check that its
// indexes hold exactly the rows a reader sees.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/store/catalog.h"

namespace test_support {

// A canonical text of the table's rows and indexes: the row chain in order
// with every header field (links, timestamps) and row image, each update
// version with its own fields and image; every unique index's hash size,
// count and the rows of each bucket; every ordered index as its runs of
// equal values in order, each with its rows. Rows of one bucket or one run
// of equal values are listed sorted, since their order carries no meaning.
// The free chain and the number of headers are left out: a rollback puts
// rows there.
std::string SnapshotTable(const tamrin::TABLEREC& table);

// Empty when every unique index holds exactly the rows visible at the
// timestamp (each once) and every ordered index holds exactly them in value
// order; otherwise a description of what is wrong.
std::string IndexProblems(const tamrin::TABLEREC& table, int32_t timestamp);

// The rows visible at the timestamp, in chain order.
std::vector<int32_t> VisibleRows(const tamrin::STORE& store, int32_t timestamp);

// The free chain from its head.
std::vector<int32_t> FreeChain(const tamrin::STORE& store);

}  // namespace test_support
