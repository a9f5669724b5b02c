#pragma once
// The catalog: databases, their tables, the tables' attributes, row layout
// and indexes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/store/idxarray.h"
#include "engine/store/ptrlist.h"
#include "engine/store/row_store.h"
#include "wire/tokens.h"

namespace tamrin {

struct ATTRIBREC {
  int32_t table_number = 0;  // position of the owning table in its database
  int32_t offset = 0;        // byte offset of the value in the row
  Token type = 0;
  int32_t size = 0;  // bytes in the row (CHARACTER(n): n + 1, BINARY(n): n + 2)
  char not_null = '0';
  std::string name;
  int32_t index_count = 0;                 // non-unique indexes that use this attribute
  std::unique_ptr<IDXSORT> ordered_index;  // present while index_count > 0
};

struct TABLEREC {
  char static_flag = '0';  // '1': rows saved to and loaded from table files
  char loaded = '1';       // '0': rows not yet read from the table files
  IDXARRAY<ATTRIBREC> attributes;
  STORE store;
  std::string name;
  char secure = '0';  // '1': committed changes go to the redo log
};

// Item data of a database's index-name array: the table that owns the index.
struct TableRef {
  TABLEREC* table = nullptr;
};

struct DBREC {
  std::string name;  // up to 31 characters, compared exactly
  IDXARRAY<TABLEREC> tables;
  IDXARRAY<TableRef> index_names;
  int32_t timestamp = 0;  // of the last committed transaction
};

// Offset rounded up for the type: 1 for CHARACTER and BINARY, 4 for the others.
[[nodiscard]] int32_t get_offset(int32_t offset, Token type);

// The declared size n of CHARACTER(n) and BINARY(n): the stored size less
// the terminating zero byte or the length prefix. Other types: the stored size.
[[nodiscard]] int32_t ATTRIB_DeclaredSize(const ATTRIBREC& attribute);

// Whether some attribute of the table has an ordered index.
[[nodiscard]] bool TABLE_HasOrderedIndexes(const TABLEREC& table);

// Writes the database's definition file (<engine directory>/<name>.def),
// creating the engine and database directories when missing; 1 on success,
// 0 after a message. The file is replaced whole, so a failed write keeps the
// previous one.
[[nodiscard]] int DB_WriteDefinition(const DBREC& db);
// At start-up: every definition file of the engine directory, in name order.
// 1 also when the directory does not exist; 0 when a file cannot be read or
// parsed.
[[nodiscard]] int DB_LoadDefinitions();
// One database from a definition text (which is never read past its
// length) added to the database table; on failure nothing of it remains.
[[nodiscard]] int DB_ParseDefinition(const std::string& name, const char* text, int32_t length);

// The definition text of a database (what DB_WriteDefinition writes).
std::string DB_DefinitionText(const DBREC& db);

// Releases a table with its attributes, ordered indexes (pages back to the
// pool), store and unique indexes.
void TABLE_Release(TABLEREC& table);

}  // namespace tamrin
