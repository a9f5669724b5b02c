#pragma once
// Table files of static tables: the data file (rows) and the index file
// (order of the ordered indexes), and where the files of a database lie.

#include <string>
#include <string_view>

#include "engine/store/catalog.h"

namespace tamrin {

// 1 on success or when there is nothing to write.
[[nodiscard]] int TABLE_Save(const DBREC& db, TABLEREC& table);
// Saves every table of the database in table order; 0 when the database
// directory does not exist or a table cannot be saved (the tables after it
// are not tried).
[[nodiscard]] int DB_SaveTables(const DBREC& db);
// Reads the rows into the empty store; 1 also when the data file is missing.
[[nodiscard]] int TABLE_Load(const DBREC& db, TABLEREC& table);

// Paths below the engine directory ("/" separated host paths).
std::string DB_DefinitionPath(std::string_view db_name);
std::string TABLE_DataPath(std::string_view db_name, std::string_view table_name);
std::string TABLE_IndexPath(std::string_view db_name, std::string_view table_name);

}  // namespace tamrin
