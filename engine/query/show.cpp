// SHOW: the catalog answered as result sets, built straight into the
// response. Every column is CHARACTER with a fixed size.
#include <string>
#include <string_view>
#include <vector>

#include "engine/query/query_handlers.h"
#include "engine/store/catalog.h"
#include "engine/store/statement_checks.h"
#include "wire/request_readers.h"
#include "wire/response_writer.h"

namespace tamrin {

namespace {

// Column header as AnswerRows sends it. The size is only announced: no code here cuts or pads a
// cell to it, so a new column needs a size that fits its longest value.
struct ShowColumn {
  const char* name;
  int32_t size;
};

// Shared by SHOW TABLE and SHOW INDEX. Type is 9 wide for CHARACTER and TIMESTAMP, the longest
// type names, and NOT NULL is 3 wide for "Yes".
constexpr ShowColumn kAttributeColumns[] = {
    {"Attribute", 32}, {"Type", 9}, {"Size", 5}, {"NOT NULL", 3}};

using ShowRow = std::vector<std::string>;

// Status '2', the counts, the headers, then the rows.
template <size_t N>
int AnswerRows(const ShowColumn (&columns)[N], const std::vector<ShowRow>& rows) {
  RESP_Tuples();
  RESP_AddInt(static_cast<int32_t>(N));
  // The row count goes out ahead of the rows, which is why callers collect them all in a vector
  // first.
  RESP_AddInt(static_cast<int32_t>(rows.size()));
  for (const ShowColumn& c : columns) {
    RESP_AddString(c.name);
    RESP_AddByte(DBTK_CHARACTER);
    RESP_AddInt(c.size);
  }
  // Cells follow one another with no mark between rows, so each row must hold exactly N cells in
  // header order. With three columns, the fourth cell starts the second row.
  for (const ShowRow& row : rows)
    for (const std::string& cell : row) RESP_AddString(cell);
  // 1 tells the caller that the handler raised no error; the paths that fail return 0.
  return 1;
}

const char* YesNo(bool yes) {
  return yes ? "Yes" : "No";
}

const char* TypeName(Token type) {
  switch (type) {
    case DBTK_CHARACTER:
      return "CHARACTER";
    case DBTK_SMALLINT:
      return "SMALLINT";
    case DBTK_INTEGER:
      return "INTEGER";
    case DBTK_FLOAT:
      return "FLOAT";
    case DBTK_DATE:
      return "DATE";
    case DBTK_TIME:
      return "TIME";
    case DBTK_TIMESTAMP:
      return "TIMESTAMP";
    case DBTK_BINARY:
      return "BINARY";
    default:
      return "Unknown Datatype";
  }
}

// The order of the cells must match kAttributeColumns.
ShowRow AttributeRow(const ATTRIBREC& a) {
  // The flag is a character, so it is compared with '1'; any other value shows as "No".
  return {a.name, TypeName(a.type), std::to_string(ATTRIB_DeclaredSize(a)),
          YesNo(a.not_null == '1')};
}

// Reads the engine's own list, so unlike the other forms it takes no database.
int ShowDatabases() {
  static constexpr ShowColumn kColumns[] = {{"Database", 32}};
  std::vector<ShowRow> rows;
  for (const auto& db : Engine().databases) rows.push_back({db->name});
  return AnswerRows(kColumns, rows);
}

int ShowTables(const DBREC& db) {
  static constexpr ShowColumn kColumns[] = {{"Table", 32}, {"Static", 3}, {"Secure", 3}};
  std::vector<ShowRow> rows;
  db.tables.ForEach([&](int32_t, const std::string& name, const TABLEREC& t) {
    rows.push_back({name, YesNo(t.static_flag == '1'), YesNo(t.secure == '1')});
  });
  return AnswerRows(kColumns, rows);
}

int ShowIndices(const DBREC& db) {
  static constexpr ShowColumn kColumns[] = {{"Index", 32}, {"Table", 32}};
  std::vector<ShowRow> rows;
  // The database keeps one directory of index names with their owning tables, so no walk over the
  // tables is needed.
  db.index_names.ForEach([&](int32_t, const std::string& name, const TableRef& owner) {
    rows.push_back({name, owner.table->name});
  });
  return AnswerRows(kColumns, rows);
}

int ShowTableAttributes(const DBREC& db, const char* table_name) {
  const TABLEREC* table = db.tables.Find(table_name);
  if (!table) {
    RESP_Error(std::string("(SHOW TABLE) Table '") + table_name + "' not found");
    return 0;
  }
  // A table without attributes still answers with its headers and a row count of 0.
  std::vector<ShowRow> rows;
  table->attributes.ForEach(
      [&](int32_t, const std::string&, const ATTRIBREC& a) { rows.push_back(AttributeRow(a)); });
  return AnswerRows(kAttributeColumns, rows);
}

int ShowTableIndices(const DBREC& db, const char* table_name) {
  static constexpr ShowColumn kColumns[] = {{"Indices", 32}, {"Unique", 3}};
  const TABLEREC* table = db.tables.Find(table_name);
  if (!table) {
    RESP_Error(std::string("(SHOW INDICES ON TABLE) Table '") + table_name + "' not found");
    return 0;
  }
  std::vector<ShowRow> rows;
  // Non-unique and unique indices are stored apart, so the rows come in two groups, the non-unique
  // ones first.
  table->store.non_unique.ForEach([&](int32_t, const std::string& name, const AttribList&) {
    rows.push_back({name, "No"});
  });
  table->store.unique.ForEach([&](int32_t, const std::string& name, const UNIQUEIDX&) {
    rows.push_back({name, "Yes"});
  });
  return AnswerRows(kColumns, rows);
}

// SHOW TABLE t and SHOW INDICES ON TABLE t.
int ShowTable(const DBREC& db, RequestView req, int offset) {
  std::string detail;
  Token token = 0;
  // The token after TABLE selects the form. A negative offset is the reader's error code, so it
  // must be tested before the offset is used again.
  offset = REQ_GetToken(offset, req, token, detail);
  if (offset < 0) {
    STMT_ReaderError("(SHOW TABLE)", offset, detail);
    return 0;
  }
  const char* name = nullptr;
  if (token == DBTK_IDENTIFIER) {
    offset = REQ_GetName(offset, req, name, detail);
    if (offset < 0) {
      STMT_ReaderError("(SHOW TABLE) table-name is missing", offset, detail);
      return 0;
    }
    return ShowTableAttributes(db, name);
  }
  // SHOW INDICES ON TABLE t arrives here with TABLE as its first token and INDICES as its second;
  // INDICES as the first token lists the whole database instead.
  if (token == DBTK_INDICES) {
    if (STMT_ReadName(offset, req, "(SHOW INDICES ON TABLE) table-name is missing", name) < 0)
      return 0;
    return ShowTableIndices(db, name);
  }
  RESP_Error("(SHOW TABLE)");
  return 0;
}

// Works in two lookups: the name directory gives the owning table, then that table's index stores
// give the indexed attributes.
int ShowIndex(const DBREC& db, RequestView req, int offset) {
  const char* name = nullptr;
  if (STMT_ReadName(offset, req, "(SHOW INDEX) index-name is missing", name) < 0) return 0;
  const TableRef* owner = db.index_names.Find(name);
  if (!owner) {
    RESP_Error(std::string("(SHOW TABLE) Index '") + name + "' not found");
    return 0;
  }
  const TABLEREC& table = *owner->table;
  // Both kinds of index end in the same pointer type: a non-unique entry is the attribute list
  // itself, a unique one holds it as a member. The list stays in the catalog and is only read
  // here.
  const PTRLIST<ATTRIBREC*>* attributes = table.store.non_unique.Find(name);
  if (!attributes) {
    if (const UNIQUEIDX* unique = table.store.unique.Find(name)) attributes = &unique->attributes;
  }
  // Reached when the directory knows the name but neither store of the owning table does.
  if (!attributes) {
    RESP_Error(std::string("(SHOW INDEX) Index '") + name + "' not found in table '" + table.name +
               "'");
    return 0;
  }
  std::vector<ShowRow> rows;
  rows.reserve(static_cast<size_t>(attributes->count()));
  // Rows keep the order of the index's attribute list.
  for (int32_t i = 0; i < attributes->count(); ++i) rows.push_back(AttributeRow(*(*attributes)[i]));
  return AnswerRows(kAttributeColumns, rows);
}

}  // namespace

int SHOW_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  const RequestView req{request, length};
  std::string detail;
  Token what = 0;
  // Reading starts at offset 1, past the first byte of the request.
  int offset = REQ_GetToken(1, req, what, detail);
  if (offset < 0) {
    STMT_ReaderError("(SHOW)", offset, detail);
    return 0;
  }
  // Answered before the connection is looked at, so this form does not depend on a bound database.
  if (what == DBTK_DATABASES) return ShowDatabases();

  // Chosen ahead of the connection check, which takes it as an argument; an unknown form therefore
  // returns before that check.
  const char* statement = nullptr;
  switch (what) {
    case DBTK_TABLES:
      statement = "(SHOW TABLES)";
      break;
    case DBTK_INDICES:
      statement = "(SHOW INDICES)";
      break;
    case DBTK_TABLE:
      statement = "(SHOW TABLE)";
      break;
    case DBTK_INDEX:
      statement = "(SHOW INDEX)";
      break;
    default:
      // None of the forms: success without an answer, which the entry turns
      // into its "No result string" error.
      return 1;
  }
  DBREC* db = nullptr;
  if (!STMT_BoundConnection(conn_id, statement, db)) return 0;
  switch (what) {
    case DBTK_TABLES:
      return ShowTables(*db);
    case DBTK_INDICES:
      return ShowIndices(*db);
    case DBTK_TABLE:
      return ShowTable(*db, req, offset);
    // Only DBTK_INDEX can get here, as the first switch has already returned for every other
    // token. A new form needs a case in both switches, or it ends up in ShowIndex.
    default:
      return ShowIndex(*db, req, offset);
  }
}

}  // namespace tamrin
