/*
 * Deletes a table's data file and index file one after the other; a failed deletion is reported
 * and the next file is still tried.
 */
#include "engine/store/table_file_removal.h"

#include "common/error_reporter.h"
#include "engine/store/engine_state.h"
#include "engine/store/table_files.h"
#include "platform/files.h"

namespace tamrin {

int DB_DeleteFile(const std::string& path) {
  std::string reason;
  if (host::RemoveFile(path, &reason)) return 1;
  DB_Error("(TAMRIN) Error deleting file '%s'!\n", ENGINE_ShownPath(path).c_str());
  DB_Error("(TAMRIN): %s\n", reason.c_str());
  return 0;
}

void TABLE_DeleteFiles(const DBREC& db, const std::string& table_name) {
  if (!host::IsDirectory(ENGINE_Directory())) return;
  if (!host::IsRegularFile(DB_DefinitionPath(db.name))) return;
  // A table without ordered indexes is saved without an index file, so a missing one is passed
  // over silently.
  for (const std::string& path :
       {TABLE_DataPath(db.name, table_name), TABLE_IndexPath(db.name, table_name)})
    if (host::IsRegularFile(path)) (void)DB_DeleteFile(path);  // reported; the table is dropped
}

}  // namespace tamrin
