// CREATE INDEX, CREATE UNIQUE INDEX and DROP INDEX.
#include <functional>
#include <memory>
#include <string>

#include "engine/store/catalog.h"
#include "engine/store/statement_checks.h"
#include "engine/store/store_handlers.h"
#include "wire/response_writer.h"

namespace tamrin {

namespace {

// What differs between the two CREATE statements.
struct IndexStatement {
  const char* prefix;
  const char* attribute_unknown;  // "... Attribute '<a>' <this> table '<t>'"
  // A unique index starts empty, so it cannot be put on rows that exist,
  // whatever state they are in.
  bool needs_empty_table;
};
constexpr IndexStatement kCreateIndex{"(CREATE INDEX)", "does not exist in", false};
constexpr IndexStatement kCreateUnique{"(CREATE UNIQUE INDEX)", "not found in", true};

// Reads the attribute names after the table name up to the end of the
// request. Answers the first fault and returns false. An index needs at
// least one attribute: the definition file cannot describe one without.
bool ReadIndexAttributes(const IndexStatement& s, RequestView req, int offset,
                         const TABLEREC& table, PTRLIST<ATTRIBREC*>& attributes) {
  const std::string prefix = s.prefix;
  for (;;) {
    Token token = 0;
    offset = STMT_ReadToken(offset, req, prefix, token);
    if (offset < 0) return false;
    if (token == DBTK_END && !attributes.empty()) return true;
    if (token != DBTK_IDENTIFIER) {
      RESP_Error(prefix + " Syntax error: attrib-name is missing");
      return false;
    }
    std::string detail;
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

// What both CREATE statements read before their attribute names.
struct IndexHead {
  DBREC* db = nullptr;
  TABLEREC* table = nullptr;
  std::string name;  // of the new index
  int offset = 0;    // after the table name
};

// The bound connection, the index name, the table name and the checks both
// CREATE statements share; false (after the answer) on a fault. Both
// answer a connection fault as CREATE INDEX.
bool ReadIndexHead(const IndexStatement& s, int32_t conn_id, RequestView req, IndexHead& head) {
  if (!STMT_BoundConnection(conn_id, "(CREATE INDEX)", head.db)) return false;
  const std::string prefix = s.prefix;
  const char* index_name = nullptr;
  int offset = STMT_ReadName(1, req, prefix + " index-name is missing", index_name);
  if (offset < 0) return false;
  const char* table_name = nullptr;
  offset = STMT_ReadName(offset, req, prefix + " table-name is missing", table_name);
  if (offset < 0) return false;
  TABLEREC* table = head.db->tables.Find(table_name);
  if (!table) {
    RESP_Error(prefix + " Table '" + table_name + "' does not exist");
    return false;
  }
  if (s.needs_empty_table && table->store.chain_head != -1) {
    RESP_Error(prefix + " Index '" + index_name + "' cannot be created because table '" +
               table_name + "' is not empty");
    return false;
  }
  if (!STMT_CheckNewName(s.prefix, "index-name", index_name)) return false;
  if (head.db->index_names.Find(index_name)) {
    RESP_Error(prefix + " Index '" + index_name + "' already exists");
    return false;
  }
  head.table = table;
  head.name = index_name;
  head.offset = offset;
  return true;
}

// Enters the new index's name, which the store already holds, and writes the
// definition file. When the file cannot be written, `undo` takes the index
// out of the store again and the name goes too.
int CommitNewIndex(const IndexStatement& s, const IndexHead& head,
                   const std::function<void()>& undo) {
  DBREC& db = *head.db;
  const int32_t name_position =
      db.index_names.Add(head.name, std::make_unique<TableRef>(TableRef{head.table}));
  if (!DB_WriteDefinition(db)) {
    undo();
    db.index_names.Delete(name_position);
    RESP_Error(std::string(s.prefix) + " Database file could not be generated\n");
    return 0;
  }
  RESP_Ok();
  return 1;
}

}  // namespace

int CREATEINDEX_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  const RequestView req{request, length};
  IndexHead head;
  if (!ReadIndexHead(kCreateIndex, conn_id, req, head)) return 0;
  TABLEREC& table = *head.table;
  auto attributes = std::make_unique<AttribList>();
  if (!ReadIndexAttributes(kCreateIndex, req, head.offset, table, *attributes)) return 0;

  // Every attribute shares one ordered index among the indexes on it; the
  // first builds it from the rows seen outside a transaction, so rows of a
  // transaction open now are in it (its rollback takes them out again).
  for (int32_t i = 0; i < attributes->count(); ++i) {
    ATTRIBREC& a = *(*attributes)[i];
    if (++a.index_count != 1) continue;
    a.ordered_index = std::make_unique<IDXSORT>();
    IDXSORT_Init(*a.ordered_index, a.type, a.offset, &table.store);
    IDXSORT_Rebuild(*a.ordered_index, head.db->timestamp + 1);
  }
  AttribList& list = *attributes;
  const int32_t index_position = table.store.non_unique.Add(head.name, std::move(attributes));
  return CommitNewIndex(kCreateIndex, head, [&] {
    ReleaseOrderedShares(list);
    table.store.non_unique.Delete(index_position);
  });
}

int CREATEUNIQUEINDEX_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  const RequestView req{request, length};
  IndexHead head;
  if (!ReadIndexHead(kCreateUnique, conn_id, req, head)) return 0;
  TABLEREC& table = *head.table;
  auto index = std::make_unique<UNIQUEIDX>();
  if (!ReadIndexAttributes(kCreateUnique, req, head.offset, table, index->attributes)) return 0;
  IDXHASH_New(index->hash, kUniqueHashFirstSize);

  const int32_t index_position = table.store.unique.Add(head.name, std::move(index));
  return CommitNewIndex(kCreateUnique, head, [&] { table.store.unique.Delete(index_position); });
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
