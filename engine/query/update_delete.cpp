// UPDATE, UPDATE STD, DELETE and DELETE STD: changing and deleting rows of
// one table inside the connection's open transaction. A changed row becomes
// an update version at the transaction timestamp, a deleted row gets it as
// delete timestamp; END makes both final and ABORT undoes them.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/query/query_handlers.h"
#include "engine/query/where.h"
#include "engine/store/row_values.h"
#include "engine/store/statement_checks.h"
#include "engine/store/transactions.h"
#include "wire/response_writer.h"

namespace tamrin {

namespace {

inline constexpr int DB_MAXATTRIBS = 256;

// The statement's table inside the connection's open transaction.
struct Target {
  CONNREC* conn = nullptr;
  DBREC* db = nullptr;
  TABLEREC* table = nullptr;
  int32_t timestamp = kNoTimestamp;
  int offset = 0;  // after the table name
};

// Connection, database, transaction, table name and table; the table joins
// the update list before any row is touched. Answers the statement's
// message and returns false otherwise.
bool OpenTarget(const char* statement, int32_t conn_id, RequestView req, Target& t) {
  t.conn = STMT_TransactionConnection(conn_id, statement, t.db);
  if (!t.conn) return false;
  const char* name;
  t.offset = STMT_ReadName(1, req, std::string(statement) + " table-name is missing", name);
  if (t.offset < 0) return false;
  t.table = DB_FindTable(*t.db, name);
  if (!t.table) {
    RESP_Error(std::string(statement) + " Table " + name + " does not exist in database " +
               t.db->name);
    return false;
  }
  if (!TXN_NoteTable(t.conn->update_list, *t.table)) {
    RESP_Error(std::string(statement) + " Too many changed tables in transaction (DB_MAXTABLES " +
               std::to_string(DB_MAXTABLES) + ")");
    return false;
  }
  t.timestamp = t.conn->transaction_ts;
  return true;
}

// A zero-filled scratch image of one row of the store.
std::vector<uint8_t> RowImage(const STORE& store) {
  return std::vector<uint8_t>(static_cast<size_t>(store.row_size > 0 ? store.row_size : 0), 0);
}

// Acts on one chosen row; false stops the statement (its answer is written).
using RowAction = std::function<bool(int32_t row)>;

// Compiles the WHERE clause (when the current token opens one) and acts on
// every chosen row, each once. Returns the number of rows acted on, or -1
// after an error response.
int32_t ForEachChosenRow(const char* statement, const char* cut_message, Target& t, RequestView req,
                         int offset, Token current, const RowAction& act) {
  std::vector<TABLEREC*> tables{t.table};
  NAMELIST aliases;
  aliases.Add(nullptr);
  std::vector<RowList> candidates(1);
  candidates[0].Add(kAllRows);
  UpperRefTable upper;
  SelectScope scope{t.conn, t.db, t.timestamp, &tables, &aliases, &candidates, &upper};

  Query().cut = false;
  Expression expression;
  if (current == DBTK_WHERE) {
    if (Build_ValExpr(req, offset, current, scope, expression.nodes) < 0) return -1;
    if (Query().cut) {
      RESP_Error(cut_message);
      return -1;
    }
  }
  const NODESTACK& nodes = expression.nodes;
  ValNode* restricting = nullptr;
  if (!WHERE_Restricting(nodes, restricting)) return -1;
  std::vector<int32_t> positions{0};
  EvalContext context{&tables, t.timestamp, &candidates, restricting, &positions};
  RowList& list = context.ListInUse(0);
  ExpandList(list, t.table->store, t.timestamp);

  // A row listed twice (IN (1, 1)) is changed or deleted once.
  RowMembership done;
  int32_t count = 0;
  for (int32_t i = 0; i < list.count(); ++i) {
    int32_t row = list[i];
    if (nodes.size() > 1) {
      positions[0] = i;
      bool error = false;
      if (!Eval_ValExpr(nodes, error, context)) {
        if (!error) continue;
        RESP_Error(std::string(statement) + " Error in evaluation of WHERE-expression");
        return -1;
      }
    }
    if (row < 0 || done.Contains(row)) continue;
    done.Insert(row);
    if (!act(row)) return -1;
    ++count;
  }
  return count;
}

// Replaces row r by its update version with the new values; the unique and
// ordered indexes follow. A unique violation gives the version back, puts
// r back into the indexes and answers the violation.
bool ChangeRow(const char* statement, TABLEREC& table, int32_t row, int32_t timestamp,
               const std::function<void(uint8_t*)>& write) {
  STORE& store = table.store;
  UNIQUE_RemoveRow(store, row);
  ORDERED_RemoveRow(table, row);
  // A row changed before in this transaction is its own update version:
  // keep its values so that a violation leaves them as they were.
  bool version = STORE_Row(store, row).before != -1;
  std::vector<uint8_t> previous;
  size_t size = static_cast<size_t>(store.row_size > 0 ? store.row_size : 0);
  if (version) previous.assign(STORE_Data(store, row), STORE_Data(store, row) + size);
  int32_t changed = STORE_Change(store, row, timestamp);
  write(STORE_Data(store, changed));
  if (!UNIQUE_Check(store, changed)) {
    if (version)
      std::memcpy(STORE_Data(store, changed), previous.data(), size);
    else
      STORE_FreeRow(store, changed);
    // The row goes back where it was; its hash had room for it before.
    (void)UNIQUE_AddRow(store, row);
    ORDERED_AddRow(table, row);
    RESP_Error(std::string(statement) + " Unique index violation");
    return false;
  }
  // An over-full hash is grown by the next INSERT.
  (void)UNIQUE_AddRow(store, changed);
  ORDERED_AddRow(table, changed);
  return true;
}

void DeleteRow(TABLEREC& table, int32_t row, int32_t timestamp) {
  STORE_SetDeleteTimestamp(table.store, row, timestamp);
  UNIQUE_RemoveRow(table.store, row);
  ORDERED_RemoveRow(table, row);
}

// Answers the number of rows acted on (nothing more after an error
// response, count -1); a secure table's statement joins the redo buffer.
int Answer(const Target& t, int32_t count, RequestView req) {
  if (count < 0) return 0;
  RESP_Count(count);
  if (t.table->secure == '1') REDO_Append(*t.conn, req.bytes, req.length);
  return 1;
}

// UPDATE and UPDATE STD: every chosen row takes the new values from `write`.
int ChangeChosenRows(const char* statement, Target& t, RequestView req, int offset, Token current,
                     const std::function<void(uint8_t*)>& write) {
  int32_t count = ForEachChosenRow(
      statement, "(UPDATA) Subselect with too many results", t, req, offset, current,
      [&](int32_t row) { return ChangeRow(statement, *t.table, row, t.timestamp, write); });
  return Answer(t, count, req);
}

// The token after the values: the WHERE clause or the end of the request.
int ReadClauseStart(const char* statement, RequestView req, int offset, Token& current) {
  int next = STMT_ReadToken(offset, req, statement, current);
  if (next < 0) return -1;
  if (current != DBTK_WHERE && current != DBTK_END) {
    RESP_ErrorDetail(statement, std::string("Syntax error: WHERE expected (found ") +
                                    REQ_TokenName(current) + ")");
    return -1;
  }
  return next;
}

}  // namespace

int UPDATE_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  constexpr const char* kStatement = "(UPDATE)";
  RequestView req{request, length};
  Target t;
  if (!OpenTarget(kStatement, conn_id, req, t)) return 0;
  TABLEREC& table = *t.table;

  // The assignments, converted once into a scratch image; each changed row
  // takes the assigned attributes' bytes from it.
  std::vector<uint8_t> values = RowImage(table.store);
  std::vector<const ATTRIBREC*> assigned;
  std::string detail;
  Token current;
  int offset = REQ_GetToken(t.offset, req, current, detail);
  while (offset >= 0 && current == DBTK_IDENTIFIER) {
    if (static_cast<int>(assigned.size()) == DB_MAXATTRIBS) {
      RESP_Error(std::string(kStatement) +
                 " Too many attribs (DB_MAXATTRIBS = " + std::to_string(DB_MAXATTRIBS) + ")");
      return 0;
    }
    const char* name;
    offset = REQ_GetName(offset, req, name, detail);
    if (offset < 0) break;
    const ATTRIBREC* attribute = table.attributes.Find(name);
    if (!attribute) {
      RESP_Error(std::string(kStatement) + " Attrib '" + name + "' not found in table '" +
                 table.name + "'");
      return 0;
    }
    std::string message;
    offset = VALUE_ReadLiteral(offset, req, *attribute, values.data(), kUpdateLiterals, message);
    if (offset < 0) {
      RESP_Error(message);
      return 0;
    }
    assigned.push_back(attribute);
    offset = REQ_GetToken(offset, req, current, detail);
  }
  if (offset < 0) {
    STMT_ReaderError(kStatement, offset, detail);
    return 0;
  }
  if (assigned.empty() || (current != DBTK_WHERE && current != DBTK_END)) {
    RESP_Error(std::string(kStatement) + " attrib-name expected");
    return 0;
  }
  auto write = [&](uint8_t* image) {
    for (const ATTRIBREC* a : assigned)
      std::memcpy(image + a->offset, values.data() + a->offset, static_cast<size_t>(a->size));
  };
  return ChangeChosenRows(kStatement, t, req, offset, current, write);
}

int UPDATESTD_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  constexpr const char* kStatement = "(UPDATE STD)";
  RequestView req{request, length};
  Target t;
  if (!OpenTarget(kStatement, conn_id, req, t)) return 0;
  TABLEREC& table = *t.table;

  // The whole new row, read as INSERT STD reads its values.
  std::vector<uint8_t> image = RowImage(table.store);
  std::string message;
  int offset = t.offset;
  table.attributes.ForEach([&](int32_t, const std::string&, const ATTRIBREC& a) {
    if (offset >= 0)
      offset = VALUE_ReadTypedValue(offset, req, a, table.name, image.data(), kStatement, message);
  });
  if (offset < 0) {
    // A value that is wrong answers its own message; a token or payload that
    // cannot be read answers the statement with the reader's detail.
    if (message.rfind(kStatement, 0) == 0)
      RESP_Error(message);
    else
      RESP_ErrorDetail(kStatement, message);
    return 0;
  }
  Token current;
  offset = ReadClauseStart(kStatement, req, offset, current);
  if (offset < 0) return 0;
  auto write = [&](uint8_t* target) { std::memcpy(target, image.data(), image.size()); };
  return ChangeChosenRows(kStatement, t, req, offset, current, write);
}

int DELETE_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  constexpr const char* kStatement = "(DELETE)";
  RequestView req{request, length};
  Target t;
  if (!OpenTarget(kStatement, conn_id, req, t)) return 0;
  Token current;
  int offset = ReadClauseStart(kStatement, req, t.offset, current);
  if (offset < 0) return 0;
  int32_t count = ForEachChosenRow(kStatement, "(DELETE) Subselect with too many results", t, req,
                                   offset, current, [&](int32_t row) {
                                     DeleteRow(*t.table, row, t.timestamp);
                                     return true;
                                   });
  return Answer(t, count, req);
}

int DELETESTD_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  constexpr const char* kStatement = "(DELETE STD)";
  RequestView req{request, length};
  Target t;
  if (!OpenTarget(kStatement, conn_id, req, t)) return 0;
  Token ignored;
  if (STMT_ReadToken(t.offset, req, kStatement, ignored) < 0) return 0;
  TABLEREC& table = *t.table;
  RowList rows;
  rows.Add(kAllRows);
  ExpandList(rows, table.store, t.timestamp);
  for (int32_t row : rows.items) STORE_SetDeleteTimestamp(table.store, row, t.timestamp);
  // Every row of the indexes is deleted now.
  UNIQUE_Clear(table.store);
  table.attributes.ForEach([](int32_t, const std::string&, ATTRIBREC& a) {
    if (a.index_count > 0 && a.ordered_index) IDXSORT_Empty(*a.ordered_index);
  });
  return Answer(t, rows.count(), req);
}

}  // namespace tamrin
