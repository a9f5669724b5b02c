#pragma once
// Table files of static tables: the data file (rows) and the index file
// (order of the ordered indexes).

#include "engine/store/catalog.h"

namespace tamrin {

// 1 on success or when there is nothing to write.
int TABLE_Save(const DBREC& db, TABLEREC& table);
// Reads the rows into the empty store; 1 also when the data file is missing.
int TABLE_Load(const DBREC& db, TABLEREC& table);

}  // namespace tamrin
