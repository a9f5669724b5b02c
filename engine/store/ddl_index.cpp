// CREATE INDEX, CREATE UNIQUE INDEX and DROP INDEX.
#include <memory>
#include <string>

#include "engine/handlers.h"
#include "engine/store/catalog.h"
#include "engine/store/statement_checks.h"
#include "sqlfront/wire/response_writer.h"

namespace tamrin {

namespace {

// The texts that differ between the two CREATE statements.
struct IndexStatement {
  const char* prefix;
  const char* attribute_unknown;  // "... Attribute '<a>' <this> table '<t>'"
};
constexpr IndexStatement kCreateIndex{"(CREATE INDEX)", "does not exist in"};
constexpr IndexStatement kCreateUnique{"(CREATE UNIQUE INDEX)", "not found in"};

// Reads the attribute names after the table name up to the end of the
// request. Answers the first fault and returns false. An index needs at
// least one attribute: the definition file cannot describe one without.
bool ReadIndexAttributes(const IndexStatement& s, RequestView req, int offset,
                         const TABLEREC& table, PTRLIST<ATTRIBREC*>& attributes) {
  const std::string prefix = s.prefix;
  for (;;) {
    std::string detail;
    Token token = 0;
    offset = REQ_GetToken(offset, req, token, detail);
    if (offset < 0) {
      STMT_ReaderError(prefix, offset, detail);
      return false;
    }
    if (token == DBTK_END && !attributes.empty()) return true;
    if (token != DBTK_IDENTIFIER) {
      RESP_Error(prefix + " Syntax error: attrib-name is missing");
      return false;
    }
    const char* name = nullptr;
    offset = REQ_GetName(offset, req, name, detail);
    if (offset < 0) {
      STMT_ReaderError(prefix + " attrib-name is missing", offset, detail);
      return false;
    }
    ATTRIBREC* a = table.attributes.Find(name);
    if (!a) {
      RESP_Error(prefix + " Attribute '" + name + "' " + s.attribute_unknown + " table '" +
                 table.name + "'");
      return false;
    }
    attributes.Add(a);
  }
}

// The attributes of a non-unique index give up their share of the ordered
// index; the last one to go releases it (its pages back to the pool).
void ReleaseOrderedShares(const AttribList& attributes) {
  for (int32_t i = 0; i < attributes.count(); ++i) {
    ATTRIBREC& a = *attributes[i];
    if (--a.index_count > 0) continue;
    a.index_count = 0;
    if (a.ordered_index) IDXSORT_Empty(*a.ordered_index);
    a.ordered_index.reset();
  }
}

// The index name, the table name and the checks both CREATE statements
// share. Null (after the answer) on a fault.
TABLEREC* ReadIndexHead(const IndexStatement& s, const DBREC& db, RequestView req, int& offset,
                        const char*& index_name, bool refuse_rows) {
  const std::string prefix = s.prefix;
  const std::string index_missing = prefix + " index-name is missing";
  const std::string table_missing = prefix + " table-name is missing";
  offset = STMT_ReadName(1, req, index_missing.c_str(), index_name);
  if (offset < 0) return nullptr;
  const char* table_name = nullptr;
  offset = STMT_ReadName(offset, req, table_missing.c_str(), table_name);
  if (offset < 0) return nullptr;
  TABLEREC* table = db.tables.Find(table_name);
  if (!table) {
    RESP_Error(prefix + " Table '" + table_name + "' does not exist");
    return nullptr;
  }
  // A unique index starts empty, so it cannot be put on rows that exist,
  // whatever state they are in.
  if (refuse_rows && table->store.chain_head != -1) {
    RESP_Error(prefix + " Index '" + index_name + "' cannot be created because table '" +
               table_name + "' is not empty");
    return nullptr;
  }
  if (!STMT_CheckNewName(s.prefix, "index-name", index_name)) return nullptr;
  if (db.index_names.Find(index_name)) {
    RESP_Error(prefix + " Index '" + index_name + "' already exists");
    return nullptr;
  }
  return table;
}

}  // namespace

int CREATEINDEX_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  DBREC* db = nullptr;
  if (!STMT_BoundConnection(conn_id, "(CREATE INDEX)", db)) return 0;
  const RequestView req{request, length};
  int offset = 0;
  const char* index_name = nullptr;
  TABLEREC* table = ReadIndexHead(kCreateIndex, *db, req, offset, index_name, false);
  if (!table) return 0;
  auto attributes = std::make_unique<AttribList>();
  if (!ReadIndexAttributes(kCreateIndex, req, offset, *table, *attributes)) return 0;

  // Every attribute shares one ordered index among the indexes on it; the
  // first builds it from the rows seen outside a transaction, so rows of a
  // transaction open now are in it (its rollback takes them out again).
  for (int32_t i = 0; i < attributes->count(); ++i) {
    ATTRIBREC& a = *(*attributes)[i];
    if (++a.index_count != 1) continue;
    a.ordered_index = std::make_unique<IDXSORT>();
    IDXSORT_Init(*a.ordered_index, a.type, a.offset, &table->store);
    IDXSORT_Rebuild(*a.ordered_index, db->timestamp + 1);
  }
  AttribList& list = *attributes;
  const std::string name = index_name;
  const int32_t index_position = table->store.non_unique.Add(name, std::move(attributes));
  const int32_t name_position =
      db->index_names.Add(name, std::make_unique<TableRef>(TableRef{table}));

  if (!DB_WriteDefinition(*db)) {
    ReleaseOrderedShares(list);
    table->store.non_unique.Delete(index_position);
    db->index_names.Delete(name_position);
    RESP_Error("(CREATE INDEX) Database file could not be generated\n");
    return 0;
  }
  RESP_Ok();
  return 1;
}

int CREATEUNIQUEINDEX_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  DBREC* db = nullptr;
  if (!STMT_BoundConnection(conn_id, "(CREATE INDEX)", db)) return 0;
  const RequestView req{request, length};
  int offset = 0;
  const char* index_name = nullptr;
  TABLEREC* table = ReadIndexHead(kCreateUnique, *db, req, offset, index_name, true);
  if (!table) return 0;
  auto index = std::make_unique<UNIQUEIDX>();
  if (!ReadIndexAttributes(kCreateUnique, req, offset, *table, index->attributes)) return 0;
  IDXHASH_New(index->hash, kUniqueHashFirstSize);

  const std::string name = index_name;
  const int32_t index_position = table->store.unique.Add(name, std::move(index));
  const int32_t name_position =
      db->index_names.Add(name, std::make_unique<TableRef>(TableRef{table}));

  if (!DB_WriteDefinition(*db)) {
    table->store.unique.Delete(index_position);
    db->index_names.Delete(name_position);
    RESP_Error("(CREATE UNIQUE INDEX) Database file could not be generated\n");
    return 0;
  }
  RESP_Ok();
  return 1;
}

int DROPINDEX_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  DBREC* db = nullptr;
  if (!STMT_BoundConnection(conn_id, "(DROP INDEX)", db)) return 0;
  const char* name = nullptr;
  if (STMT_ReadName(1, RequestView{request, length}, "(DROP INDEX) index-name is missing", name) <
      0)
    return 0;
  int32_t name_position = -1;
  const TableRef* owner = db->index_names.Find(name, &name_position);
  if (!owner) {
    RESP_Error(std::string("(DROP INDEX) Index '") + name + "' not found");
    return 0;
  }
  TABLEREC& table = *owner->table;
  db->index_names.Delete(name_position);

  int32_t position = -1;
  if (AttribList* attributes = table.store.non_unique.Find(name, &position)) {
    ReleaseOrderedShares(*attributes);
    table.store.non_unique.Delete(position);
  } else if (table.store.unique.Find(name, &position)) {
    table.store.unique.Delete(position);
  } else {
    RESP_Error(std::string("(DROP INDEX) Index '") + name + "' not found in table '" + table.name +
               "'");
    return 0;
  }

  if (!DB_WriteDefinition(*db)) {
    RESP_Error("(DROP INDEX) Database file could not be generated (please restart database)!\n");
    return 0;
  }
  RESP_Ok();
  return 1;
}

}  // namespace tamrin
