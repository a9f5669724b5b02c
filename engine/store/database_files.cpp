// Where the files of a database lie below the engine directory.
#include <string>

#include "engine/store/engine_state.h"
#include "engine/store/table_files.h"

namespace tamrin {

namespace {

// <database directory>/<table name><suffix>
std::string TableFilePath(std::string_view db_name, std::string_view table_name,
                          std::string_view suffix) {
  std::string path = DB_Directory(db_name);
  path += '/';
  path += table_name;
  path += suffix;
  return path;
}

}  // namespace

std::string DB_DefinitionPath(std::string_view db_name) {
  // The definition lies in the engine directory itself, beside the database's own directory: for a
  // database shop the path ends in /shop.def.
  std::string path = ENGINE_Directory();
  path += '/';
  path += db_name;
  path += ".def";
  return path;
}

std::string TABLE_DataPath(std::string_view db_name, std::string_view table_name) {
  // For a table items this gives items.dat in the database's directory; TABLE_IndexPath differs
  // only in the suffix, giving items.idx.
  return TableFilePath(db_name, table_name, ".dat");
}

std::string TABLE_IndexPath(std::string_view db_name, std::string_view table_name) {
  return TableFilePath(db_name, table_name, ".idx");
}

}  // namespace tamrin
