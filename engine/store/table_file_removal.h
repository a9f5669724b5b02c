#pragma once
// Removing table files when a table goes away.

#include <string>

#include "engine/store/catalog.h"

namespace tamrin {

// Deletes the data file and the index file of the table, each only when it
// exists as a file, and only when the engine directory and the database's
// definition file exist (otherwise the files are not the engine's).
void TABLE_DeleteFiles(const DBREC& db, const std::string& table_name);

// Removes one file; on failure prints "(TAMRIN) Error deleting file '%s'!\n"
// and the system's reason, and returns 0.
[[nodiscard]] int DB_DeleteFile(const std::string& path);

}  // namespace tamrin
